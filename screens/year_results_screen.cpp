#include "screens/year_results_screen.h"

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
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "platform/platform.h"
#include "screens/chart_screen.h"
#include "screens/result_tables.h"
#include "screens/year_detail_screen.h"
#include "settings/settings.h"

namespace screens {

namespace {

constexpr int16_t kLastRow = 12;    // selection of the last table row
constexpr int16_t kButtonBar = 13;  // selection of the button bar
constexpr int16_t kLastButton = 4;

constexpr const console::ScreenLayout& kLayout = console::kYearResultsLayout;
constexpr const console::HighlightBar& kBar = kLayout.bar;
static_assert(kBar.rows.size() == kButtonBar);

enum Button : int16_t { kPrevious = 0, kNext = 1, kTypeYear = 2, kDetail = 3, kLeaveButton = 4 };
constexpr const auto& kButtons = console::kYearResultsButtons;
static_assert(kButtons[kPrevious] == console::kButtonPreviousYear &&
              kButtons[kLeaveButton] == console::kButtonLeave);

constexpr console::CellRun kYearField = console::kYearResultsYearField[0];

// The selection is a table row, or kButtonBar.
struct ScreenState : console::ListState {
  int16_t button = kLeaveButton;
};

int16_t FirstYear() { return model::Year[0]; }
int16_t LastYear() { return model::Year[model::kLastIndex]; }

void ClosePopups() {
  console::HideScreens(kLayout.close_order, console::HideOverScreen);
  console::HideScreens(console::kYearResultsNoteCloseOrder, console::Hide);
}

void HideButtons() { console::HideScreens(console::kYearResultsButtonHideOrder, console::Hide); }

// The button bar's row is the last of the list's rows.
void ParkMouse(const ScreenState& s) {
  console::ParkMouseOn(console::kYearResultsRows[static_cast<std::size_t>(s.selection)]);
}
void ShowTheYear() { screens::ShowYearSummary(model::ResultYear); }

void MoveSideways(ScreenState& s, bool left) {
  ClosePopups();
  HideButtons();
  if (left && s.button > 0) --s.button;
  if (!left && s.button < kLastButton) ++s.button;
  console::ShowScreen(kButtons[s.button], console::Show);
  ParkMouse(s);
}

void MoveUp(ScreenState& s) {
  ClosePopups();
  if (s.selection == kButtonBar) HideButtons();
  if (s.selection > 0 && s.selection < kButtonBar) console::Unhighlight(kBar, s.selection);
  if (s.selection > 0) {
    --s.selection;
    console::Highlight(kBar, s.selection);
  }
  ParkMouse(s);
}

void MoveDown(ScreenState& s) {
  ClosePopups();
  if (s.selection < kLastRow) {
    console::MoveBar(kBar, s.selection, static_cast<int16_t>(s.selection + 1));
  } else if (s.selection == kLastRow) {
    // Entering the bar from the table always lands on the leave button.
    console::Unhighlight(kBar, s.selection);
    s.button = kDetail;
    s.selection = kButtonBar;
    MoveSideways(s, false);
  }
  ParkMouse(s);
}

void PreviousYear(ScreenState& s) {
  s.button = kPrevious;
  ClosePopups();
  HideButtons();
  if (model::ResultYear > FirstYear()) --model::ResultYear;
  ShowTheYear();
  console::ShowScreen(kButtons[kPrevious], console::Show);
}

// The only step that shows milestone notes.
void NextYear(ScreenState& s) {
  s.button = kNext;
  ClosePopups();
  HideButtons();
  console::ShowScreen(kButtons[kNext], console::Show);
  if (model::ResultYear < LastYear()) ++model::ResultYear;
  ShowTheYear();
  uint8_t event = model::YearEvent[model::ResultIndex];
  if (event >= 1 && event < kLayout.notes.size())
    console::ShowScreen(kLayout.notes[event], console::Show);
}

void TypeAYear(ScreenState& s) {
  s.button = kTypeYear;
  console::SetCursorShape(console::SavedCursorShape);
  std::string text;
  if (console::EditField(text, kYearField.Width(), kYearField.first, kYearField.row)) {
    double value = console::ReadWholeNumber(text);
    value = std::clamp<double>(value, FirstYear(), LastYear());
    model::ResultYear = static_cast<int16_t>(value);
  }
  // Digits left in the field after Escape would be read back by the next
  // entry and give another year than the one typed, so the field is
  // cleared either way.
  console::WriteAt(std::string(static_cast<std::size_t>(kYearField.Width()), ' '), kYearField.first,
                   kYearField.row);
  console::SetCursorShape(platform::kHiddenCursor);
  ClosePopups();
  HideButtons();
  ShowTheYear();
  console::ShowScreen(kButtons[kTypeYear], console::Show);
}

void ActivateButton(ScreenState& s) {
  switch (s.button) {
    case kPrevious:
      PreviousYear(s);
      break;
    case kNext:
      NextYear(s);
      break;
    case kTypeYear:
      TypeAYear(s);
      s.button = kDetail;
      MoveSideways(s, true);
      break;
    case kDetail:
      screens::YearDetailScreen();
      // The detail screen was painted over the frame without saving it.
      console::ShowScreen(console::kYearResultsScreen, console::Paint);
      ShowTheYear();
      s.button = kLeaveButton;
      MoveSideways(s, true);
      break;
    default:
      s.leave = true;
      break;
  }
}

void Act(ScreenState& s, uint8_t code) {
  const bool on_table = s.selection <= kLastRow;
  switch (code) {
    case console::kMouseUp:
      if (s.selection != 0) MoveUp(s);
      break;
    case console::kMouseDown:
      if (s.selection < kButtonBar) {
        MoveDown(s);
      } else {
        ParkMouse(s);
      }
      break;
    case console::kMouseLeft:
    case console::kLeft:
      if (s.selection == kButtonBar) MoveSideways(s, true);
      break;
    case console::kMouseRight:
    case console::kRight:
      if (s.selection == kButtonBar) MoveSideways(s, false);
      break;
    case console::kUp:
      MoveUp(s);
      break;
    case console::kDown:
      MoveDown(s);
      break;
    case console::kPageUp:
      PreviousYear(s);
      break;
    case console::kPageDown:
      NextYear(s);
      break;
    case console::kEsc:
      s.leave = true;
      break;
    case 'G':
    case 'g':
      if (screens::ChartScreen()) ShowTheYear();
      break;
    case console::kHelp:
      if (on_table)
        console::ShowScreen(kLayout.help[static_cast<std::size_t>(s.selection)],
                            console::ShowOverScreen);
      break;
    case console::kEnter:
      if (on_table) {
        console::ShowScreen(kLayout.help[static_cast<std::size_t>(s.selection)],
                            console::ShowOverScreen);
      } else {
        ActivateButton(s);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void YearResultsScreen() {
  console::ShowScreen(console::kYearResultsScreen, console::Show);
  ScreenState s;
  s.selection = kLastRow;
  MoveDown(s);
  console::MouseReset();
  model::RunProjection();
  model::ResultYear = std::clamp<int16_t>(settings::DefaultResultYear(), FirstYear(), LastYear());
  ShowTheYear();
  while (!s.leave) {
    ParkMouse(s);
    console::LastKey = console::ReadInput();
    ClosePopups();
    Act(s, console::LastKey);
  }
  ClosePopups();
  console::ShowScreen(console::kYearResultsScreen, console::Hide);
}

}  // namespace screens
