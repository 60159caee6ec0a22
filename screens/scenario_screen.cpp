#include "screens/scenario_screen.h"

#include <array>
#include <cstdint>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "screens/intervention_screen.h"
#include "screens/scenario_form.h"

namespace screens {

namespace {

constexpr int16_t kLeave = 99;
constexpr int16_t kLastIndex = 16;
constexpr int16_t kNoHelp = -1;

// Index -> screen row.
constexpr std::array<int16_t, 17> kRows = {7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 18, 19, 20, 21, 22, 23, 24};
// Index -> help pop-up; the last row has none.
constexpr std::array<int16_t, 17> kHelp = {console::kHelpHighRiskShare,
                                           console::kHelpExcludedShare,
                                           console::kHelpHighRiskRate,
                                           console::kHelpGeneralRate,
                                           console::kHelpCaseRate,
                                           console::kHelpIncubation,
                                           console::kHelpSurvival,
                                           console::kHelpDelayGrowth,
                                           console::kHelpCareCost,
                                           console::kHelpCareCostGrowth,
                                           console::kHelpInterventions,
                                           console::kHelpResultsYear,
                                           console::kHelpReset,
                                           console::kHelpScenarioNumber,
                                           console::kHelpSave,
                                           console::kHelpScenarioScreen,
                                           kNoHelp};
// The order in which Close help takes the pop-ups down.
constexpr std::array<int16_t, 16> kHelpCloseOrder = {
    console::kHelpHighRiskShare,  console::kHelpExcludedShare, console::kHelpHighRiskRate,
    console::kHelpGeneralRate,    console::kHelpIncubation,    console::kHelpSurvival,
    console::kHelpDelayGrowth,    console::kHelpCareCost,      console::kHelpCareCostGrowth,
    console::kHelpInterventions,  console::kHelpResultsYear,   console::kHelpReset,
    console::kHelpScenarioNumber, console::kHelpSave,          console::kHelpScenarioScreen,
    console::kHelpCaseRate};

constexpr int16_t kInterventionsIndex = 10;
constexpr int16_t kYearIndex = 11;
constexpr int16_t kResetIndex = 12;
constexpr int16_t kScenarioIndex = 13;
constexpr int16_t kSaveIndex = 14;

constexpr uint16_t kSelected = 0x7B;
constexpr uint16_t kUnselected = 0x4B;
constexpr int16_t kBarColumn = 19;
constexpr int16_t kBarWidth = 37;

int16_t Index = kLastIndex;

void CloseHelp() {
  for (int16_t entry : kHelpCloseOrder) console::ShowScreen(entry, console::HideOverScreen);
}

void Highlight() { console::PaintAttr(kSelected, kBarWidth, kRows[Index], kBarColumn); }
void Unhighlight() { console::PaintAttr(kUnselected, kBarWidth, kRows[Index], kBarColumn); }
void ParkMouse() { console::MouseMoveTo(40, kRows[Index]); }

void MoveUp() {
  CloseHelp();
  Unhighlight();
  if (Index > 0) --Index;
  Highlight();
  ParkMouse();
}

void MoveDown() {
  CloseHelp();
  Unhighlight();
  if (Index < kLastIndex) ++Index;
  Highlight();
  ParkMouse();
}

void GoToRow(int16_t k) {
  CloseHelp();
  if (Index != k) {
    Unhighlight();
    Index = k;
    Highlight();
  }
}

void EditYear() {
  GoToRow(kYearIndex);
  EditDefaultResultYear();
}

void EditScenario() {
  GoToRow(kScenarioIndex);
  EditScenarioNumber();
}

void Reset() {
  CloseHelp();
  // Scenario 1 is the one that keeps the alternative defaults.
  int16_t variant = model::CurrentScenario == 1 ? 1 : 0;
  model::SetScenarioDefaults(variant, model::CurrentScenario);
  ShowScenarioValues();
}

void EnterOnRow() {
  if (Index < kInterventionsIndex) {
    CloseHelp();
    EditParameter(Index);
    return;
  }
  switch (Index) {
    case kInterventionsIndex:
      InterventionScreen();
      break;
    case kYearIndex:
      EditYear();
      break;
    case kResetIndex:
      Reset();
      break;
    case kScenarioIndex:
      EditScenario();
      break;
    case kSaveIndex:
      console::SaveSettings();
      break;
    case kLastIndex:
      Index = kLeave;
      break;
    default:  // the row with a help pop-up and no command
      break;
  }
}

void Act(uint8_t code) {
  switch (code) {
    case console::kMouseUp:
      if (Index > 0) MoveUp();
      break;
    case console::kMouseDown:
      if (Index < kLastIndex) MoveDown();
      break;
    case console::kUp:
      MoveUp();
      break;
    case console::kDown:
      MoveDown();
      break;
    case 'a':
    case 'A':
      InterventionScreen();
      break;
    case 'p':
    case 'P':
      EditScenario();
      break;
    case 'r':
    case 'R':
      Reset();
      break;
    case 's':
    case 'S':
      console::SaveSettings();
      break;
    case 'y':
    case 'Y':
      EditYear();
      break;
    case console::kEsc:
      Index = kLeave;
      break;
    case console::kEnter:
      EnterOnRow();
      break;
    case console::kHelp:
      if (Index < kLastIndex) console::ShowScreen(kHelp[Index], console::ShowOverScreen);
      break;
    default:
      if (code >= console::kF1 && code <= console::kF10) {
        auto n = static_cast<int16_t>(code - console::kF1);
        GoToRow(n);
        ParkMouse();
        EditParameter(n);
      }
      break;
  }
}

}  // namespace

void ScenarioScreen() {
  console::ShowScreen(console::kScenarioScreen, console::Show);
  console::MouseReset();
  ShowScenarioValues();
  Index = kLastIndex;
  Highlight();
  while (Index != kLeave) {
    ParkMouse();
    console::LastKey = console::ReadInput();
    Act(console::LastKey);
  }
  CloseHelp();
  console::ShowScreen(console::kScenarioScreen, console::Hide);
}

}  // namespace screens
