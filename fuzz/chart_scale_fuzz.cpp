// The scale of the charts on any series: any doubles (all bit patterns:
// NaN, infinities, subnormals, ±1.8e308), either kind, any room for labels.
// The scale is finite, holds every value it can draw between its axis and
// its top, has no more labels than there is room for, and each label fits
// the chart screen's eight cells.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "charts/scale.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool logarithmic = in.ConsumeBool();
  const int max_labels = in.ConsumeIntegralInRange(3, 12);
  std::vector<double> values;
  while (in.remaining_bytes() >= sizeof(uint64_t) && values.size() < 202) {
    const uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  const charts::Scale scale = charts::FitScale(values, logarithmic, max_labels);
  Check(std::isfinite(scale.low) && std::isfinite(scale.high) && scale.low < scale.high);
  Check(scale.labels.size() >= 2 && scale.labels.size() <= static_cast<size_t>(max_labels));
  Check(scale.labels.front() == scale.low && scale.labels.back() == scale.high);
  for (double label : scale.labels) Check(scale.Label(label).size() <= 8);
  for (double v : values) {
    const double t = scale.Fraction(v);
    if (!charts::Drawable(v, logarithmic)) {
      Check(std::isnan(t));
      continue;
    }
    Check((std::fabs(v) < charts::kSmallestDrawn ? 0 : v) <= scale.high);  // tiny ones as zero
    Check(std::isnan(t) ? logarithmic && v < scale.low : t >= 0 && t <= 1 + 1e-12);
  }
  return 0;
}
