#include "screens/scenario_screen.h"

#include <array>
#include <cstdint>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "screens/intervention_screen.h"
#include "screens/scenario_form.h"
#include "settings/settings.h"

namespace screens {

namespace {

constexpr const console::ScreenLayout& kLayout = console::kScenarioLayout;
constexpr const console::HighlightBar& kBar = kLayout.bar;
constexpr auto kLastIndex = static_cast<int16_t>(console::kScenarioRows.size() - 1);

constexpr int16_t kInterventionsIndex = 10;
constexpr int16_t kYearIndex = 11;
constexpr int16_t kResetIndex = 12;
constexpr int16_t kScenarioIndex = 13;
constexpr int16_t kSaveIndex = 14;

using ScreenState = console::ListState;

void CloseHelp() { console::HideScreens(kLayout.close_order, console::HideOverScreen); }

void GoToRow(ScreenState& s, int16_t k) {
  CloseHelp();
  if (s.selection != k) console::MoveBar(kBar, s.selection, k);
}

void EditYear(ScreenState& s) {
  GoToRow(s, kYearIndex);
  EditDefaultResultYear();
}

void EditScenario(ScreenState& s) {
  GoToRow(s, kScenarioIndex);
  EditScenarioNumber();
}

void Reset() {
  CloseHelp();
  // Scenario 1 is the one that keeps the alternative defaults.
  int16_t variant = model::CurrentScenario == 1 ? 1 : 0;
  model::SetScenarioDefaults(variant, model::CurrentScenario);
  ShowScenarioValues();
}

void EnterOnRow(ScreenState& s) {
  if (s.selection < kInterventionsIndex) {
    CloseHelp();
    EditParameter(s.selection);
    return;
  }
  switch (s.selection) {
    case kInterventionsIndex:
      InterventionScreen();
      break;
    case kYearIndex:
      EditYear(s);
      break;
    case kResetIndex:
      Reset();
      break;
    case kScenarioIndex:
      EditScenario(s);
      break;
    case kSaveIndex:
      console::SaveSettings();
      break;
    case kLastIndex:
      s.leave = true;
      break;
    default:  // the row with a help pop-up and no command
      break;
  }
}

void Act(ScreenState& s, uint8_t code) {
  if (const auto step = console::ListStepOf(code)) {
    console::StepBar(kLayout, s.selection, *step, CloseHelp);
    return;
  }
  switch (code) {
    case 'a':
    case 'A':
      InterventionScreen();
      break;
    case 'p':
    case 'P':
      EditScenario(s);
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
      EditYear(s);
      break;
    case console::kEsc:
      s.leave = true;
      break;
    case console::kEnter:
      EnterOnRow(s);
      break;
    case console::kHelp:
      if (const int16_t help = kLayout.help[static_cast<std::size_t>(s.selection)];
          help != console::kNoEntry)
        console::ShowScreen(help, console::ShowOverScreen);
      break;
    default:
      if (code >= console::kF1 && code <= console::kF10) {
        auto n = static_cast<int16_t>(code - console::kF1);
        GoToRow(s, n);
        console::ParkMouse(kBar, s.selection);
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
  ScreenState s{.selection = kLastIndex};
  console::Highlight(kBar, s.selection);
  while (!s.leave) {
    console::ParkMouse(kBar, s.selection);
    console::LastKey = console::ReadInput();
    Act(s, console::LastKey);
  }
  CloseHelp();
  console::ShowScreen(console::kScenarioScreen, console::Hide);
}

}  // namespace screens
