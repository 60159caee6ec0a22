#include "screens/intervention_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "platform/platform.h"

namespace screens {

namespace {

constexpr const console::ScreenLayout& kLayout = console::kInterventionLayout;
constexpr const auto& kGroupHelp = console::kInterventionHelp;
static_assert(kGroupHelp.size() == model::kGroupCount);

constexpr int16_t kLastLine = 14;
constexpr int16_t kFactorColumn = 1;
constexpr int16_t kLastColumn = 2;

// Line -> screen row; column -> first screen column and cell width.
constexpr const auto& kLineRows = console::kInterventionRows;
constexpr const auto& kColumnStart = console::kInterventionColumns;
constexpr const auto& kColumnWidth = console::kInterventionWidths;

constexpr int16_t kFirstFromYear = 1960;
constexpr int16_t kFirstToYear = 1961;
constexpr int16_t kLastYear = 2060;
constexpr double kLargestFactor = 9.999;

// Where the cursor is in the grid: line, column and the character in the
// cell.
struct ScreenState {
  int16_t line = kLastLine;
  int16_t column = 0;
  int16_t offset = 0;
  bool help_open = false;
  bool leave = false;
};

int16_t GroupOf(int16_t line) { return static_cast<int16_t>(line / model::kEntriesPerGroup); }
int16_t EntryOf(int16_t line) { return static_cast<int16_t>(line % model::kEntriesPerGroup); }

// Four digits, zero-filled. A stored year that four digits cannot hold is
// outside every accepted span and would be cleared on leaving anyway, so
// it shows as the empty year instead of running into the next cell.
std::string YearText(int16_t year) {
  if (year < 0 || year > 9999) year = 0;
  char text[8];
  std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

// One digit, a full stop and three decimals. A stored factor outside the
// accepted 0 to 9.999 is brought to the nearer limit, so that it fits its
// five cells.
std::string FactorText(double factor) {
  if (!(factor >= 0)) factor = 0;  // also catches a NaN
  factor = std::min(factor, kLargestFactor);
  char text[16];
  std::snprintf(text, sizeof text, "%5.3f", factor);
  return text;
}

void FillGrid() {
  for (int16_t line = 0; line <= kLastLine; ++line) {
    model::Intervention entry =
        model::LoadIntervention(model::CurrentScenario, GroupOf(line), EntryOf(line));
    const int16_t row = kLineRows[line];
    console::WriteAt(YearText(entry.FromYear), kColumnStart[0], row);
    console::WriteAt(FactorText(entry.Factor), kColumnStart[1], row);
    console::WriteAt(YearText(entry.ToYear), kColumnStart[2], row);
  }
}

std::string CellText(int16_t line, int16_t column) {
  std::string text;
  for (int16_t i = 0; i < kColumnWidth[column]; ++i) {
    text.push_back(static_cast<char>(
        console::CharAt(static_cast<int16_t>(kColumnStart[column] + i), kLineRows[line])));
  }
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A year cell holds four digits; anything else is not a number.
bool ReadYearCell(const std::string& text, int16_t& year) {
  if (!std::all_of(text.begin(), text.end(), IsDigit)) return false;
  year = static_cast<int16_t>(std::stoi(text));
  return true;
}

// A factor cell holds digits with at most one full stop among them.
bool ReadFactorCell(const std::string& text, double& factor) {
  if (std::count(text.begin(), text.end(), '.') > 1) return false;
  if (std::none_of(text.begin(), text.end(), IsDigit)) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.'; })) {
    return false;
  }
  factor = std::strtod(text.c_str(), nullptr);
  return true;
}

// Reads every line back from the grid, checks it and stores the table.
void ReadGridBack() {
  for (int16_t line = 0; line <= kLastLine; ++line) {
    const int16_t group = GroupOf(line);
    const int16_t index = EntryOf(line);
    model::Intervention entry = model::LoadIntervention(model::CurrentScenario, group, index);
    ReadYearCell(CellText(line, 0), entry.FromYear);
    ReadFactorCell(CellText(line, 1), entry.Factor);
    ReadYearCell(CellText(line, 2), entry.ToYear);
    if (entry.FromYear < kFirstFromYear || entry.FromYear > kLastYear) entry.FromYear = 0;
    if (entry.ToYear < kFirstToYear || entry.ToYear > kLastYear) entry.ToYear = 0;
    if (entry.FromYear == 0 || entry.Factor == 0 || entry.ToYear == 0) entry = {};
    model::StoreIntervention(model::CurrentScenario, group, index, entry);
  }
}

void CloseHelp() { console::HideScreens(kLayout.close_order, console::Hide); }

int16_t CursorColumn(const ScreenState& at) {
  return static_cast<int16_t>(kColumnStart[at.column] + at.offset);
}

void PlaceCursor(const ScreenState& at) { console::GotoCell(CursorColumn(at), kLineRows[at.line]); }

// Puts the cursor and the mouse reference on the first character of the
// cell.
void EnterCell(ScreenState& at) {
  at.offset = 0;
  console::GotoCell(kColumnStart[at.column], kLineRows[at.line]);
  console::MouseMoveTo(kColumnStart[at.column], kLineRows[at.line]);
}

// The one place that writes into the grid: the character byte only, so the
// cell keeps its colour.
void PutCharacter(const ScreenState& at, char character) {
  console::Cell(CursorColumn(at), kLineRows[at.line])[0] = static_cast<uint8_t>(character);
}

void Type(ScreenState& at, uint8_t code) {
  PlaceCursor(at);
  const bool factor = at.column == kFactorColumn;
  if (code == console::kBackspace) {
    if (factor && at.offset == 2) {
      // Back over the full stop to the digit before it.
      PutCharacter(at, '0');
      at.offset = 0;
    } else if (at.offset > 0) {
      PutCharacter(at, '0');
      --at.offset;
    }
  } else {
    PutCharacter(at, static_cast<char>(code));
    if (factor && at.offset == 0) at.offset = 1;  // skip the full stop
    ++at.offset;
    // Further digits overwrite the last position.
    at.offset = std::min<int16_t>(at.offset, factor ? 4 : 3);
  }
  PlaceCursor(at);
}

void Move(ScreenState& at, uint8_t code) {
  CloseHelp();
  switch (code) {
    case console::kUp:
    case console::kMouseUp:
      if (at.line > 0) --at.line;
      break;
    case console::kDown:
    case console::kMouseDown:
      if (at.line < kLastLine) ++at.line;
      break;
    case console::kLeft:
    case console::kMouseLeft:
      if (at.column > 0) --at.column;
      break;
    default:
      if (at.column < kLastColumn) ++at.column;
      break;
  }
  EnterCell(at);
}

void Act(ScreenState& at, uint8_t code) {
  switch (code) {
    case console::kBackspace:
      Type(at, code);
      break;
    case console::kUp:
    case console::kMouseUp:
    case console::kDown:
    case console::kMouseDown:
    case console::kLeft:
    case console::kMouseLeft:
    case console::kRight:
    case console::kMouseRight:
      Move(at, code);
      break;
    case console::kEsc:
      at.leave = true;
      break;
    case console::kHelp:
      console::ShowScreen(kLayout.general_help, console::Show);
      console::ShowScreen(kGroupHelp[GroupOf(at.line)], console::Show);
      // The helps lie over the grid: a cursor blinking in their text would
      // belong to neither.
      console::SetCursorShape(platform::kHiddenCursor);
      at.help_open = true;
      break;
    default:
      if (code >= '0' && code <= '9') Type(at, code);
      break;  // Enter and a left click among the ignored codes
  }
}

}  // namespace

void InterventionScreen() {
  console::ShowScreen(console::kInterventionScreen, console::Show);
  FillGrid();
  console::SetCursorShape(console::SavedCursorShape);
  console::MouseReset();
  ScreenState at;
  EnterCell(at);
  while (!at.leave) {
    console::LastKey = console::ReadInput();
    CloseHelp();
    if (at.help_open) {
      console::SetCursorShape(console::SavedCursorShape);
      at.help_open = false;
    }
    Act(at, console::LastKey);
  }
  ReadGridBack();
  console::SetCursorShape(platform::kHiddenCursor);
  console::ShowScreen(console::kInterventionScreen, console::Hide);
}

}  // namespace screens
