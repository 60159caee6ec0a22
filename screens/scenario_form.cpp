#include "screens/scenario_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "console/number_fields.h"
#include "console/screen_layouts.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace screens {

namespace {

// Parameter index (the ScenarioField of the record) -> screen row, then the
// year's and the scenario number's rows; the limits and the way the text is
// read are the model's kScenarioFields.
constexpr const auto& kParameterRows = console::kScenarioValueRows;
constexpr int16_t kCareCostIndex = model::kCareCostBase;
static_assert(console::kScenarioValueRows.size() == model::kScenarioFieldCount + 2);

constexpr int16_t kYearRow = kParameterRows[model::kScenarioFieldCount];
constexpr int16_t kScenarioRow = kParameterRows[model::kScenarioFieldCount + 1];
constexpr int16_t kFieldColumn = console::kScenarioFieldColumn;
constexpr int16_t kFieldWidth = console::kScenarioFieldWidth;
constexpr int16_t kValueEnd = 65;  // last column of a value

// Right-aligns text in at least width characters.
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void ShowCareCost(double value) { console::WriteNumber(value, 57, 15, 9); }

// A whole number of at least five characters whose last one is in the
// value column's last column.
void ShowWhole(int value, int16_t row) {
  std::string text = PadLeft(std::to_string(value), 5);
  console::WriteAt(text, static_cast<int16_t>(kValueEnd + 1 - static_cast<int>(text.size())), row);
}

// The value an edit shows: padded to 8 characters from column 58.
void ShowEdited(const std::string& text, int16_t row) {
  console::WriteAt(PadLeft(text, 8), 58, row);
}

// Every editor blanks its whole input field when it ends, whatever the
// user did: characters left in it would be read back by the next entry on
// that row and give a different value from the one typed.
void BlankField(int16_t row) { console::WriteAt(std::string(kFieldWidth, ' '), kFieldColumn, row); }

// Edits the input field of row; true with text when accepted.
bool EditInputField(std::string& text, int16_t row) {
  text.clear();
  bool accepted = console::EditField(text, kFieldWidth, kFieldColumn, row);
  BlankField(row);
  return accepted;
}

// The typed number without its fraction, limited to lower..upper. The
// limits are applied before the conversion, so any typed size is safe.
int16_t WholeWithin(std::string& text, int lower, int upper) {
  double value = std::trunc(console::ReadDecimalNumber(text));
  if (!(value >= lower)) value = lower;  // also catches a NaN
  if (value > upper) value = upper;
  return static_cast<int16_t>(value);
}

}  // namespace

std::string ThreeDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%4.3f", value);
  return text;
}

namespace {

// A parameter as the full redisplay shows it, and its first column: three
// decimals from column 61, ending in column 65 or 66.
std::string ColumnText(double value, int16_t& column) {
  std::string text = ThreeDecimals(value);
  column = 61;
  if (text.size() > 6) {
    // Only a damaged settings file holds such a value; written from column
    // 61 it would run over the input field and the labels of the next row.
    if (text.size() > 9) {
      char shorter[32];
      std::snprintf(shorter, sizeof shorter, "%.2e", value);
      text = shorter;
    }
    column = static_cast<int16_t>(67 - static_cast<int>(text.size()));
  }
  return text;
}

}  // namespace

void ShowScenarioValues() {
  const int16_t scenario = model::CurrentScenario;
  for (int16_t i = 0; i < model::kScenarioFieldCount; ++i) {
    double value = model::ScenarioValue(scenario, i);
    if (i == kCareCostIndex) {
      ShowCareCost(value);
    } else {
      // Columns 58 to 66 hold what an edit or an earlier value of 10 or
      // more wrote; without clearing them a digit of it would stay beside
      // this value.
      console::WriteAt(std::string(9, ' '), 58, kParameterRows[i]);
      int16_t column = 61;
      const std::string text = ColumnText(value, column);
      console::WriteAt(text, column, kParameterRows[i]);
    }
  }
  ShowWhole(settings::DefaultResultYear(), kYearRow);
  ShowWhole(scenario, kScenarioRow);
}

void EditParameter(int16_t index) {
  if (index < 0 || index >= model::kScenarioFieldCount) return;
  const model::ScenarioFieldInfo& p = model::kScenarioFields[index];
  const int16_t row = kParameterRows[index];
  std::string text;
  if (EditInputField(text, row)) {
    double value = p.whole ? console::ReadWholeNumber(text) : console::ReadDecimalNumber(text);
    if (!(value >= p.lower)) value = p.lower;  // also catches a NaN
    if (value > p.upper) value = p.upper;
    model::SetScenarioValue(model::CurrentScenario, index, value);
    if (index == kCareCostIndex) {
      ShowCareCost(value);
    } else {
      ShowEdited(ThreeDecimals(value), row);
      // A value of 10 or more is shown up to column 66 by the full
      // redisplay; its last digit would otherwise stay beside this one.
      console::WriteAt(" ", kValueEnd + 1, row);
    }
  }
  console::SetCursorShape(platform::kHiddenCursor);
}

void EditScenarioNumber() {
  std::string text;
  if (EditInputField(text, kScenarioRow)) {
    int16_t number = WholeWithin(text, 0, model::kScenarioCount - 1);
    model::CurrentScenario = number;
    ShowEdited(std::to_string(number), kScenarioRow);
  }
  console::SetCursorShape(platform::kHiddenCursor);
  ShowScenarioValues();
}

void EditDefaultResultYear() {
  std::string text;
  if (EditInputField(text, kYearRow)) {
    // The span the projection really covers: a stored start year it does
    // not support is projected from the nearest one it does.
    int16_t first = model::ProjectionStartYear(model::ScenarioStartYear(model::CurrentScenario));
    int16_t year = WholeWithin(text, first, std::min(first + 100, 32767));
    settings::SetDefaultResultYear(year);
    ShowEdited(std::to_string(year), kYearRow);
  }
  console::SetCursorShape(platform::kHiddenCursor);
}

}  // namespace screens
