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

struct ScreenState {
  int16_t index = kLastIndex;  // the highlighted row
  bool leave = false;
};

void CloseHelp() { console::HideScreens(kLayout.close_order, console::HideOverScreen); }

void MoveUp(ScreenState& s) {
  CloseHelp();
  console::MoveBar(kBar, s.index, s.index > 0 ? static_cast<int16_t>(s.index - 1) : s.index);
  console::ParkMouse(kBar, s.index);
}

void MoveDown(ScreenState& s) {
  CloseHelp();
  console::MoveBar(kBar, s.index,
                   s.index < kLastIndex ? static_cast<int16_t>(s.index + 1) : s.index);
  console::ParkMouse(kBar, s.index);
}

void GoToRow(ScreenState& s, int16_t k) {
  CloseHelp();
  if (s.index != k) console::MoveBar(kBar, s.index, k);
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
  if (s.index < kInterventionsIndex) {
    CloseHelp();
    EditParameter(s.index);
    return;
  }
  switch (s.index) {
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
  switch (code) {
    case console::kMouseUp:
      if (s.index > 0) MoveUp(s);
      break;
    case console::kMouseDown:
      if (s.index < kLastIndex) MoveDown(s);
      break;
    case console::kUp:
      MoveUp(s);
      break;
    case console::kDown:
      MoveDown(s);
      break;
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
      if (const int16_t help = kLayout.help[static_cast<std::size_t>(s.index)];
          help != console::kNoEntry)
        console::ShowScreen(help, console::ShowOverScreen);
      break;
    default:
      if (code >= console::kF1 && code <= console::kF10) {
        auto n = static_cast<int16_t>(code - console::kF1);
        GoToRow(s, n);
        console::ParkMouse(kBar, s.index);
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
  ScreenState s;
  console::Highlight(kBar, s.index);
  while (!s.leave) {
    console::ParkMouse(kBar, s.index);
    console::LastKey = console::ReadInput();
    Act(s, console::LastKey);
  }
  CloseHelp();
  console::ShowScreen(console::kScenarioScreen, console::Hide);
}

}  // namespace screens
