#include "screens/case_data_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "platform/platform.h"

namespace screens {

namespace {

// selection -> screen row: the three entries, then the leave row.
constexpr std::array<int16_t, 4> kRowTable = {14, 16, 18, 20};
constexpr int16_t kLeaveRow = 3;
constexpr int16_t kLeave = 99;

constexpr int16_t kBarColumn = 15;
constexpr int16_t kBarWidth = 29;
constexpr uint16_t kBarSelected = 0x70;
constexpr uint16_t kBarUnselected = 0x5B;

constexpr int16_t kYearColumn = 47;
constexpr int16_t kYearWidth = 4;
constexpr int16_t kValueColumn = 54;
constexpr int16_t kValueWidth = 13;

enum Entry : int16_t { kDecadePopulation = 0, kCasesInYear = 1, kCasesBefore = 2 };

struct ScreenState {
  int16_t selection = 0;
  bool changed = false;
};

void PutFieldCell(int16_t column, int16_t row, char character, uint8_t attribute) {
  uint8_t* cell = console::Cell(column, row);
  cell[0] = static_cast<uint8_t>(character);
  cell[1] = attribute;
}

// The field editor of this screen: the one-line editor of the number
// fields, with the help pop-up on "?" instead of typing it. Every input it
// reads first takes the pop-up down.
bool HelpField(std::string& text, int16_t width, int16_t column, int16_t row) {
  console::SetCursorShape(console::SavedCursorShape);
  const uint8_t attribute = console::AttrAt(column, row);
  console::GotoCell(column, row);
  uint8_t key = 0;
  do {
    key = console::ReadInput();
    console::ShowScreen(console::kHelpCaseDataScreen, console::Hide);
    if (key == console::kHelp) {
      console::ShowScreen(console::kHelpCaseDataScreen, console::Show);
    } else if (key == console::kBackspace) {
      if (console::CursorCol > column) {
        console::GotoCell(static_cast<int16_t>(console::CursorCol - 1), console::CursorRow);
        PutFieldCell(console::CursorCol, console::CursorRow, ' ', attribute);
      }
    } else if ((key >= '0' && key <= '9') || key == ',' || key == '.') {
      if (console::CursorCol < column + width) {
        PutFieldCell(console::CursorCol, console::CursorRow, static_cast<char>(key), attribute);
        console::GotoCell(static_cast<int16_t>(console::CursorCol + 1), console::CursorRow);
      }
    }
  } while (key != console::kEnter && key != console::kEsc);

  bool accepted = key == console::kEnter;
  text.clear();
  if (accepted) {
    for (int16_t i = 0; i < width; ++i) {
      text.push_back(static_cast<char>(console::CharAt(static_cast<int16_t>(column + i), row)));
    }
    text.erase(text.find_last_not_of(' ') + 1);
  }
  console::SetCursorShape(platform::kHiddenCursor);
  return accepted;
}

void ParkMouse(const ScreenState& state) { console::MouseMoveTo(40, kRowTable[state.selection]); }

void PaintBar(const ScreenState& state, uint16_t attribute) {
  console::PaintAttr(attribute, kBarWidth, kRowTable[state.selection], kBarColumn);
}

void GoToRow(ScreenState& state, int16_t selection) {
  console::ShowScreen(console::kHelpCaseDataScreen, console::Hide);
  PaintBar(state, kBarUnselected);
  state.selection = selection;
  PaintBar(state, kBarSelected);
  ParkMouse(state);
}

void MoveUp(ScreenState& state) {
  GoToRow(state, state.selection > 0 ? static_cast<int16_t>(state.selection - 1) : state.selection);
}

void MoveDown(ScreenState& state) {
  GoToRow(state, state.selection < kLeaveRow ? static_cast<int16_t>(state.selection + 1)
                                             : state.selection);
}

std::string RightAligned(long value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// One entry: a year, then a number for it. Every path marks the data as
// changed, a cancelled entry included.
void MakeEntry(ScreenState& state) {
  const auto entry = static_cast<Entry>(state.selection);
  const int16_t row = kRowTable[state.selection];
  console::WriteAt(std::string(kYearWidth, ' '), kYearColumn, row);
  console::WriteAt(std::string(kValueWidth, ' '), kValueColumn, row);

  std::string text;
  if (HelpField(text, kYearWidth, kYearColumn, row)) {
    // Four cells hold at most 9999, so the year fits 16 bits.
    const auto year = static_cast<int16_t>(console::ReadWholeNumber(text));
    int16_t target = 0;  // a decade number or a year
    if (entry == kDecadePopulation) {
      target = std::clamp(static_cast<int16_t>(year / 10), model::kFirstDecade, model::kLastDecade);
      console::WriteAt(RightAligned(target * 10, kYearWidth), kYearColumn, row);
    } else {
      target = std::clamp(year, model::kFirstReportedYear, model::kLastReportedYear);
      console::WriteAt(RightAligned(target, kYearWidth), kYearColumn, row);
    }

    if (HelpField(text, kValueWidth, kValueColumn, row)) {
      const double value = console::ReadWholeNumber(text);
      if (entry == kDecadePopulation) {
        model::SetEditableDecadePopulation(target, value);
      } else if (entry == kCasesInYear) {
        model::SetReportedInYear(target, value);
      } else {
        model::SetReportedTotalBefore(target, value);
      }
      console::WriteNumber(value, kValueColumn, row, kValueWidth);
    }
  }
  state.changed = true;
}

}  // namespace

void CaseDataScreen() {
  ScreenState state;
  console::ShowScreen(console::kCaseDataScreen, console::Show);
  console::MouseReset();
  state.selection = 2;
  MoveDown(state);
  state.changed = false;

  while (state.selection != kLeave) {
    ParkMouse(state);
    const uint8_t code = console::ReadInput();
    console::LastKey = code;
    switch (code) {
      case console::kMouseUp:
        if (state.selection != 0) MoveUp(state);
        break;
      case console::kMouseDown:
        if (state.selection < kLeaveRow) MoveDown(state);
        break;
      case console::kUp:
        MoveUp(state);
        break;
      case console::kDown:
        MoveDown(state);
        break;
      case console::kF1:
      case console::kF1 + 1:
      case console::kF1 + 2:
        GoToRow(state, static_cast<int16_t>(code - console::kF1));
        MakeEntry(state);
        break;
      case console::kEnter:
        if (state.selection == kLeaveRow) {
          state.selection = kLeave;
        } else {
          MakeEntry(state);
        }
        break;
      case console::kHelp:
        if (state.selection < kLeaveRow)
          console::ShowScreen(console::kHelpCaseDataScreen, console::Toggle);
        break;
      case console::kEsc:
        state.selection = kLeave;
        break;
      default:
        break;
    }
  }

  if (state.changed) console::SaveSettings();
  console::ShowScreen(console::kHelpCaseDataScreen, console::Hide);
  console::ShowScreen(console::kCaseDataScreen, console::Hide);
}

}  // namespace screens
