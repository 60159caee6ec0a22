// WriteNumber on any double at any place and width, the two readers on any
// text, and the field editor on any keys. What is written is a sound
// number text that the readers give back; no text makes a reader return
// something that is not a number.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/input.h"
#include "console/number_fields.h"
#include "console/text_screen.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

namespace {

std::string FieldText(platform::HeadlessPlatform& io, int column, int row, int width) {
  return io.Text(column, row, width);
}

void WriteAnyNumber(FuzzedDataProvider& in, platform::HeadlessPlatform& io) {
  double value = 0;
  if (in.ConsumeBool()) {
    const uint64_t bits = in.ConsumeIntegral<uint64_t>();
    std::memcpy(&value, &bits, sizeof value);
  } else {
    value = in.ConsumeFloatingPoint<double>();
  }
  const bool anywhere = in.ConsumeBool();
  const auto column = anywhere ? in.ConsumeIntegral<int16_t>()
                               : static_cast<int16_t>(in.ConsumeIntegralInRange(1, 80));
  const auto row = anywhere ? in.ConsumeIntegral<int16_t>()
                            : static_cast<int16_t>(in.ConsumeIntegralInRange(1, 25));
  const auto width = anywhere ? in.ConsumeIntegral<int16_t>()
                              : static_cast<int16_t>(in.ConsumeIntegralInRange(1, 18));
  std::array<uint8_t, platform::kScreenBytes> before{};
  std::memcpy(before.data(), io.Video(), before.size());
  console::WriteNumber(value, column, row, width);
  if (anywhere || column + width - 1 > 80) return;

  // The field holds the last `width` characters of the 18-character text.
  const std::string shown = FieldText(io, column, row, width);
  const std::string what = "WriteNumber(" + std::to_string(value) + ", width " +
                           std::to_string(width) + ") wrote \"" + shown + "\"";
  for (char c : shown) {
    FUZZ_CHECK((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '-' || c == 'M' ||
                   std::string("NaInf").find(c) != std::string::npos,
               what + ": only a number's characters");
  }
  // Nothing beyond the field changed.
  const int first = ((row - 1) * 80 + (column - 1)) * 2;
  for (int i = 0; i < platform::kScreenBytes; i += 2) {
    if (i >= first && i < first + 2 * width) continue;
    FUZZ_CHECK(io.Video()[i] == before[static_cast<std::size_t>(i)],
               what + ": only the field changes");
  }
  if (width != 18 || !std::isfinite(value)) return;
  // The whole text reads back as the rounded value.
  std::string text = shown.substr(std::min(shown.find_first_not_of(' '), shown.size()));
  if (std::fabs(value) <= 1e9) {
    const double rounded = std::nearbyint(value);
    if (std::fabs(rounded) < 1e14) {
      FUZZ_CHECK(console::ReadDecimalNumber(text) == rounded, what + ": reads back as rounded");
    }
  } else if (value > 1e9 && value / 1e6 < 1e13) {
    FUZZ_CHECK(shown.back() == 'M', what + ": millions end in M");
    text.pop_back();
    FUZZ_CHECK(console::ReadWholeNumber(text) == std::nearbyint(value / 1e6),
               what + ": millions read back");
  }
}

void ReadAnyText(FuzzedDataProvider& in) {
  const std::string text = in.ConsumeRandomLengthString(255);
  std::string whole = text;
  const double w = console::ReadWholeNumber(whole);
  FUZZ_CHECK(w >= 0 && !std::isnan(w), "ReadWholeNumber(\"" + text + "\") is 0 or more");
  FUZZ_CHECK(whole.find_first_not_of("0123456789") == std::string::npos,
             "ReadWholeNumber leaves only digits");
  std::string plain = text;
  const double d = console::ReadDecimalNumber(plain);
  FUZZ_CHECK(!std::isnan(d), "ReadDecimalNumber(\"" + text + "\") is a number");
  FUZZ_CHECK(plain.find(',') == std::string::npos, "ReadDecimalNumber removes the commas");
  // Digits alone read the same both ways.
  if (!whole.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    std::string again = text;
    FUZZ_CHECK(console::ReadDecimalNumber(again) == w, "digits read alike by both readers");
  }
}

void EditAnyField(FuzzedDataProvider& in, platform::HeadlessPlatform& io) {
  const auto column = static_cast<int16_t>(in.ConsumeIntegralInRange(1, 80));
  const auto row = static_cast<int16_t>(in.ConsumeIntegralInRange(1, 25));
  const auto width = static_cast<int16_t>(in.ConsumeIntegralInRange(1, 24));
  const int keys = in.ConsumeIntegralInRange(0, 40);
  for (int k = 0; k < keys; ++k) io.Code(in.ConsumeIntegral<uint8_t>());
  io.Code(in.ConsumeBool() ? console::kEnter : console::kEsc);
  std::string text = "left over";
  bool accepted = false;
  try {
    accepted = console::EditField(text, width, column, row);
  } catch (const platform::ScriptExhausted&) {
    return;  // a code that is neither Enter nor Esc never came
  }
  FUZZ_CHECK(io.Shape() == platform::kHiddenCursor, "the cursor is hidden after the field");
  FUZZ_CHECK(text.size() <= static_cast<std::size_t>(width), "the text fits the field");
  if (!accepted) FUZZ_CHECK(text.empty(), "Esc leaves an empty text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  platform::HeadlessPlatform& io = valm_fuzz::FreshProgram();
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
      case 0:
        WriteAnyNumber(in, io);
        break;
      case 1:
        ReadAnyText(in);
        break;
      default:
        EditAnyField(in, io);
        break;
    }
  }
  return 0;
}
