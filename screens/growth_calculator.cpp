#include "screens/growth_calculator.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "numbers/grouping.h"
#include "platform/platform.h"

namespace screens {

namespace {

constexpr console::CellRun kYear = console::kGrowthCalculatorYear[0];
constexpr int16_t kYearColumn = kYear.first;
constexpr int16_t kYearRow = kYear.row;
constexpr int16_t kFieldWidth = kYear.Width();
static_assert(console::kGrowthCalculatorNumbers[0].Width() == kFieldWidth);
constexpr int16_t kLabelColumn = console::kGrowthCalculatorLabels[0].first;
constexpr int16_t kNumberColumn = console::kGrowthCalculatorNumbers[0].first;
constexpr int16_t kPromptColumn = 21;
constexpr int16_t kResultColumn = console::kGrowthCalculatorResults[0].first;
constexpr int16_t kFinalColumn = console::kFinalValueRun[0].first;
constexpr int16_t kFinalRow = console::kFinalValueRun[0].row;
// Year line i is on the table's row i, one row after another.
constexpr int16_t kFirstTableRow = console::kGrowthCalculatorRows[0];
constexpr int kLines = static_cast<int>(console::kGrowthCalculatorRows.size());
constexpr int16_t kLastRefusedYear = 1992;

constexpr char kPromptText[] = " <--enter number then <return> ";
constexpr std::size_t kPromptCells = sizeof kPromptText - 1;
static_assert(kPromptCells == 31);
constexpr uint8_t kPromptAttribute = 0xEB;

// The screen under the calculator. A copy of its own: the help page over
// the calculator uses FullScreenSave.
console::WholeScreen SavedScreen{};

// The text as a year: the whole of it must be a decimal number. An empty
// field gives no number and counts as an invalid year.
bool ReadYear(const std::string& text, int16_t& year) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, year);
  return error == std::errc() && stop == end;
}

// The leading digits, before the first comma or point; none gives 0.
int16_t LeadingDigits(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return static_cast<int16_t>(value);  // four cells hold at most 9999
}

void ShowResults(const std::array<int16_t, kLines>& numbers) {
  double total = 0;
  double last = 0;
  for (int i = 0; i < kLines; ++i) {
    total += numbers[static_cast<std::size_t>(i)];
    // exp2 gives 2^total exactly for whole totals; e^(total ln 2) would
    // carry a rounding error into the last digits.
    last = std::exp2(total) - 1;
    console::WriteAt(FormatGrowthResult(last), kResultColumn,
                     static_cast<int16_t>(kFirstTableRow + i));
  }
  console::ShowScreen(console::kGrowthCalculatorFinalValue, console::Paint);
  console::WriteAt(FormatGrowthResult(last * 0.2), kFinalColumn, kFinalRow);
}

void ShowHelpUntilEscape() {
  uint8_t key = 0;
  while ((key = console::ReadKey()) != console::kEsc) {
    if (key == console::kHelp) {
      console::ShowScreen(console::kHelpGrowthCalculatorPage, console::ShowOverScreen);
      console::ReadKey();
      console::ShowScreen(console::kHelpGrowthCalculatorPage, console::HideOverScreen);
    }
  }
}

}  // namespace

std::string FormatGrowthResult(double value) {
  static constexpr char kTooLarge[] = "> 100 BILLION ";
  if (!(value < 1e11)) return kTooLarge;
  const long long whole = std::llround(value);
  if (whole >= 100000000000LL) return kTooLarge;
  const std::string grouped = numbers::GroupThousands(std::to_string(whole));
  return std::string(14 - grouped.size(), ' ') + grouped;
}

void GrowthCalculator() {
  console::SaveWholeScreen(SavedScreen);
  console::ShowScreen(console::kGrowthCalculator, console::Paint);
  console::ShowScreen(console::kGrowthCalculatorYearPrompt, console::Show);

  std::string text;
  bool ok = console::EditField(text, kFieldWidth, kYearColumn, kYearRow);
  console::ShowScreen(console::kGrowthCalculatorYearPrompt, console::Hide);

  int16_t year = 0;
  if (ok) ok = ReadYear(text, year) && year > kLastRefusedYear;

  std::array<int16_t, kLines> numbers{};
  if (ok) {
    for (int i = 0; i < kLines; ++i) {
      const std::string label = std::to_string(year - kLines + i);
      console::WriteAt(std::string(4 - label.size(), ' ') + label, kLabelColumn,
                       static_cast<int16_t>(kFirstTableRow + i));
    }
    std::array<uint8_t, kPromptCells * 2> under_prompt{};
    for (int i = 0; i < kLines && ok; ++i) {
      const auto row = static_cast<int16_t>(kFirstTableRow + i);
      uint8_t* prompt = console::Cell(kPromptColumn, row);
      std::memcpy(under_prompt.data(), prompt, under_prompt.size());
      for (std::size_t c = 0; c < kPromptCells; ++c) {
        prompt[2 * c] = static_cast<uint8_t>(kPromptText[c]);
        prompt[2 * c + 1] = kPromptAttribute;
      }
      ok = console::EditField(text, kFieldWidth, kNumberColumn, row);
      if (ok) {
        numbers[static_cast<std::size_t>(i)] = LeadingDigits(text);
        std::memcpy(prompt, under_prompt.data(), under_prompt.size());
      }
    }
  }

  if (ok) {
    ShowResults(numbers);
    ShowHelpUntilEscape();
  }
  console::RestoreWholeScreen(SavedScreen);
}

void ResetGrowthCalculatorState() { SavedScreen.fill(0); }

}  // namespace screens
