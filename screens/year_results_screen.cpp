#include "screens/year_results_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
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

// Selection -> screen row; the last one is the button bar.
constexpr std::array<int16_t, 14> kRows = {6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21};
// Table row -> explanation pop-up.
constexpr std::array<int16_t, 13> kExplanation = {
    console::kExplainReportedInYear,  console::kExplainReportedBefore, console::kExplainPopulation,
    console::kExplainGroupPopulation, console::kExplainNewCases,       console::kExplainLivingCases,
    console::kExplainNewInfections,   console::kExplainInfectedAlive,  console::kExplainDeaths,
    console::kExplainEarlierDeaths,   console::kHelpCareCost,          console::kExplainYearlyCost,
    console::kExplainTotalCost};
constexpr std::array<int16_t, 13> kExplanationCloseOrder = {
    console::kExplainReportedInYear, console::kExplainPopulation,  console::kExplainGroupPopulation,
    console::kExplainNewCases,       console::kExplainLivingCases, console::kExplainNewInfections,
    console::kExplainInfectedAlive,  console::kExplainDeaths,      console::kExplainEarlierDeaths,
    console::kHelpCareCost,          console::kExplainYearlyCost,  console::kExplainTotalCost,
    console::kExplainReportedBefore};
// YearEvent code -> milestone note (code 0 has none).
constexpr std::array<int16_t, 10> kNotes = {console::kNoEntry,
                                            console::kNotePopulationFalls,
                                            console::kNoteDeaths53402,
                                            console::kNoteDeaths150000,
                                            console::kNoteDeaths291557,
                                            console::kNoteDeathsMillion,
                                            console::kNoteDeathsTenMillion,
                                            console::kNoteCost1e12,
                                            console::kNoteCost1e13,
                                            console::kNoteCost4e12};
constexpr std::array<int16_t, 9> kNoteCloseOrder = {
    console::kNotePopulationFalls, console::kNoteDeaths53402,   console::kNoteDeaths150000,
    console::kNoteDeaths291557,    console::kNoteDeathsMillion, console::kNoteDeathsTenMillion,
    console::kNoteCost1e12,        console::kNoteCost1e13,      console::kNoteCost4e12};

enum Button : int16_t { kPrevious = 0, kNext = 1, kTypeYear = 2, kDetail = 3, kLeaveButton = 4 };
// Button -> the entry that draws it highlighted.
constexpr std::array<int16_t, 5> kButtons = {console::kButtonPreviousYear, console::kButtonNextYear,
                                             console::kButtonTypeAYear, console::kButtonYearDetail,
                                             console::kButtonLeave};
constexpr std::array<int16_t, 5> kButtonHideOrder = {
    console::kButtonPreviousYear, console::kButtonNextYear, console::kButtonLeave,
    console::kButtonTypeAYear, console::kButtonYearDetail};

constexpr uint16_t kSelected = 0x6B;
constexpr uint16_t kUnselected = 0x1B;
constexpr int16_t kBarColumn = 9;
constexpr int16_t kBarWidth = 41;
// The bar runs over the table rows; the button bar has buttons instead.
constexpr console::HighlightBar kBar = {kRows, kBarColumn, kBarWidth, kSelected, kUnselected};

constexpr int16_t kYearFieldColumn = 36;
constexpr int16_t kYearFieldRow = 23;
constexpr int16_t kYearFieldWidth = 4;

struct ScreenState {
  int16_t selection = kLastRow;  // a table row, or kButtonBar
  int16_t button = kLeaveButton;
  bool leave = false;
};

int16_t FirstYear() { return model::Year[0]; }
int16_t LastYear() { return model::Year[model::kLastIndex]; }

void ClosePopups() {
  console::HideScreens(kExplanationCloseOrder, console::HideOverScreen);
  console::HideScreens(kNoteCloseOrder, console::Hide);
}

void HideButtons() { console::HideScreens(kButtonHideOrder, console::Hide); }

void ParkMouse(const ScreenState& s) { console::ParkMouse(kBar, s.selection); }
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
  if (event >= 1 && event < kNotes.size()) console::ShowScreen(kNotes[event], console::Show);
}

void TypeAYear(ScreenState& s) {
  s.button = kTypeYear;
  console::SetCursorShape(console::SavedCursorShape);
  std::string text;
  if (console::EditField(text, kYearFieldWidth, kYearFieldColumn, kYearFieldRow)) {
    double value = console::ReadWholeNumber(text);
    value = std::clamp<double>(value, FirstYear(), LastYear());
    model::ResultYear = static_cast<int16_t>(value);
  }
  // Digits left in the field after Escape would be read back by the next
  // entry and give another year than the one typed, so the field is
  // cleared either way.
  console::WriteAt(std::string(kYearFieldWidth, ' '), kYearFieldColumn, kYearFieldRow);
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
      if (on_table) console::ShowScreen(kExplanation[s.selection], console::ShowOverScreen);
      break;
    case console::kEnter:
      if (on_table) {
        console::ShowScreen(kExplanation[s.selection], console::ShowOverScreen);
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
