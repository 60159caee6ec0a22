#include "charts/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "numbers/grouping.h"

namespace charts {

namespace {

// Round steps: 1, 2, 2.5 and 5 times a power of ten.
constexpr double kSteps[] = {1.0, 2.0, 2.5, 5.0};

// Fractions of a person far below the top are no part of the picture.
constexpr double kLogDepth = 1e-12;

// Up to four significant digits, without trailing zeros: "2.5", "12.5",
// "1,000".
std::string Digits(double value) {
  char text[48];
  const double magnitude = std::fabs(value);
  const int power = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  std::snprintf(text, sizeof text, "%.*f", std::clamp(3 - power, 0, 8), value);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  const std::size_t point = std::min(out.find('.'), out.size());
  return numbers::GroupThousands(std::string_view(out).substr(0, point)) + out.substr(point);
}

Scale Linear(double low, double high, int max_labels) {
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (high <= low) high = low + 1;
  const int intervals = max_labels - 1;
  // The smallest round step that needs no more intervals than there is
  // room for; the power below the raw step's and the two above it hold it.
  const double power = std::pow(10.0, std::floor(std::log10((high - low) / intervals)) - 1);
  double step = 0;
  double first = 0;
  double last = 0;
  for (int p = 0; p < 4; ++p) {
    for (double m : kSteps) {
      step = m * power * std::pow(10.0, p);
      first = std::floor(low / step);
      last = std::ceil(high / step);
      if (last - first <= intervals) break;
    }
    if (last - first <= intervals) break;
  }
  Scale scale;
  scale.low = first * step;
  scale.high = last * step;
  // Rounding must never leave a value above the top or under the axis.
  if (scale.high < high) scale.high = ++last * step;
  if (scale.low > low) scale.low = --first * step;
  for (double k = first; k <= last; ++k) scale.labels.push_back(k == last ? scale.high : k * step);
  return scale;
}

Scale Logarithmic(double low, double high, int max_labels) {
  low = std::max(low, high * kLogDepth);
  int a = static_cast<int>(std::floor(std::log10(low) + 1e-9));
  if (std::pow(10.0, a) > low) --a;  // the tolerance must not leave a value under the axis
  int b = std::max(static_cast<int>(std::ceil(std::log10(high) - 1e-9)), a + 1);
  if (std::pow(10.0, b) < high) ++b;  // nor above the top
  // Every power of ten, or every second, third...: as many as there is
  // room for, the top one labelled; the axis moves down to a labelled one.
  const int intervals = max_labels - 1;
  const int every = (b - a + intervals - 1) / intervals;
  a = b - every * ((b - a + every - 1) / every);
  Scale scale;
  scale.logarithmic = true;
  scale.low = std::pow(10.0, a);
  scale.high = std::pow(10.0, b);
  for (int k = a; k <= b; k += every) scale.labels.push_back(std::pow(10.0, k));
  return scale;
}

}  // namespace

bool Drawable(double value, bool logarithmic) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestDrawn) return false;
  return !logarithmic || value >= kSmallestDrawn;
}

bool ChoosesLogarithmic(std::span<const double> values) {
  double low = std::numeric_limits<double>::infinity();
  double high = 0;
  for (double v : values) {
    if (!Drawable(v, true)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return high > 0 && high / low > 100;
}

Scale FitScale(std::span<const double> values, bool logarithmic, int max_labels) {
  max_labels = std::max(max_labels, 3);
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (double v : values) {
    if (!Drawable(v, logarithmic)) continue;
    if (std::fabs(v) < kSmallestDrawn) v = 0;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  Scale scale;
  if (high < low) {
    scale = logarithmic ? Logarithmic(1, 10, max_labels) : Linear(0, 1, max_labels);
  } else {
    scale = logarithmic ? Logarithmic(low, high, max_labels) : Linear(low, high, max_labels);
  }
  scale.powers_of_ten = std::max(std::fabs(scale.low), std::fabs(scale.high)) > kLargestInWords;
  return scale;
}

double Scale::Fraction(double value) const {
  // A label may stand just past the range of values drawn (the top rounded
  // up); other values there are not drawn.
  const bool label = std::find(labels.begin(), labels.end(), value) != labels.end();
  if (!label && !Drawable(value, logarithmic)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(value) < kSmallestDrawn) value = 0;
  if (!logarithmic) return (value - low) / (high - low);
  if (value < low * (1 - 1e-12)) return std::numeric_limits<double>::quiet_NaN();
  // A value a rounding under the axis stands on it.
  return std::max(0.0,
                  (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low)));
}

std::string Scale::Label(double value, const Units& units) const {
  if (value == 0) return "0";
  const double magnitude = std::fabs(value);
  if (powers_of_ten || magnitude < 1e-3) {
    const int power = static_cast<int>(std::floor(std::log10(magnitude) + 1e-9));
    return Digits(value / std::pow(10.0, power)) + "E" + std::to_string(power);
  }
  struct Unit {
    double size;
    std::string_view name;
  };
  for (const Unit& unit : {Unit{1e12, units.trillion}, Unit{1e9, units.billion},
                           Unit{1e6, units.million}, Unit{1e3, units.thousand}}) {
    if (magnitude >= unit.size * (1 - 1e-9)) return Digits(value / unit.size) += unit.name;
  }
  return Digits(value);
}

int CountUndrawable(std::span<const double> values) {
  return static_cast<int>(
      std::count_if(values.begin(), values.end(), [](double v) { return !Drawable(v, false); }));
}

}  // namespace charts
