#include "screens/case_data_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace screens {

namespace {

constexpr const console::ScreenLayout& kLayout = console::kCaseDataLayout;
constexpr const console::HighlightBar& kBar = kLayout.bar;
constexpr int16_t kLeaveRow = 3;

constexpr int16_t kYearColumn = console::kCaseDataYearColumn;
constexpr int16_t kYearWidth = console::kCaseDataYearWidth;
constexpr int16_t kValueColumn = console::kCaseDataValueColumn;
constexpr int16_t kValueWidth = console::kCaseDataValueWidth;

enum Entry : int16_t { kDecadePopulation = 0, kCasesInYear = 1, kCasesBefore = 2 };

struct ScreenState : console::ListState {
  bool changed = false;
};

void CloseHelp() { console::HideScreens(kLayout.close_order, console::Hide); }

int16_t HelpOf(int16_t selection) { return kLayout.help[static_cast<std::size_t>(selection)]; }

void GoToRow(ScreenState& state, int16_t selection) {
  CloseHelp();
  console::MoveBar(kBar, state.selection, selection);
  console::ParkMouse(kBar, state.selection);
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
  const int16_t row = kBar.rows[static_cast<std::size_t>(state.selection)];
  console::WriteAt(std::string(kYearWidth, ' '), kYearColumn, row);
  console::WriteAt(std::string(kValueWidth, ' '), kValueColumn, row);

  std::string text;
  if (console::EditField(text, kYearWidth, kYearColumn, row, HelpOf(state.selection))) {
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

    if (console::EditField(text, kValueWidth, kValueColumn, row, HelpOf(state.selection))) {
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
  console::StepBar(kLayout, state.selection, {1, console::StepBy::kArrow}, CloseHelp);
  state.changed = false;

  while (!state.leave) {
    console::ParkMouse(kBar, state.selection);
    const uint8_t code = console::ReadInput();
    console::LastKey = code;
    if (const auto step = console::ListStepOf(code)) {
      console::StepBar(kLayout, state.selection, *step, CloseHelp);
      continue;
    }
    switch (code) {
      case console::kF1:
      case console::kF1 + 1:
      case console::kF1 + 2:
        GoToRow(state, static_cast<int16_t>(code - console::kF1));
        MakeEntry(state);
        break;
      case console::kEnter:
        if (state.selection == kLeaveRow) {
          state.leave = true;
        } else {
          MakeEntry(state);
        }
        break;
      case console::kHelp:
        if (HelpOf(state.selection) != console::kNoEntry)
          console::ShowScreen(HelpOf(state.selection), console::Toggle);
        break;
      case console::kEsc:
        state.leave = true;
        break;
      default:
        break;
    }
  }

  if (state.changed) console::SaveSettings();
  CloseHelp();
  console::ShowScreen(console::kCaseDataScreen, console::Hide);
}

}  // namespace screens
