#include "shell/main_menu.h"

#include <array>

#include "console/highlight_bar.h"
#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "console/text_screen.h"
#include "documents/documents.h"
#include "installer/installer.h"
#include "model/model_data.h"
#include "platform/platform.h"
#include "reader/information_reader.h"
#include "screens/case_data_screen.h"
#include "screens/growth_calculator.h"
#include "screens/scenario_screen.h"
#include "screens/year_results_screen.h"
#include "settings/settings.h"

namespace shell {

using console::Hide;
using console::HideOverScreen;
using console::Paint;
using console::Show;
using console::ShowOverScreen;
using console::ShowScreen;

namespace {

constexpr const console::ScreenLayout& kLayout = console::kMainMenuLayout;
constexpr const console::HighlightBar& kBar = kLayout.bar;
constexpr auto kLastItem = static_cast<int16_t>(kBar.rows.size() - 1);

// The selected item, 0 to 10 (MenuSel), and whether the menu ends.
using ScreenState = console::ListState;

void HidePopups() {
  ShowScreen(console::kStartUpNotice, Hide);
  console::HideScreens(kLayout.close_order, HideOverScreen);
}

// One item up or down by the arrows or the mouse; at either end the bar is
// repainted in place.
void MenuUp(ScreenState& menu, console::StepBy by) {
  console::StepBar(kLayout, menu.selection, {-1, by}, HidePopups);
}
void MenuDown(ScreenState& menu, console::StepBy by) {
  console::StepBar(kLayout, menu.selection, {1, by}, HidePopups);
}

void MenuSelect(ScreenState& menu, int16_t item) {
  HidePopups();
  console::MoveBar(kBar, menu.selection, item);
  console::ParkMouse(kBar, menu.selection);
}

void RunItem(ScreenState& menu, int16_t item) {
  switch (item) {
    case 0:
      screens::YearResultsScreen();
      break;
    case 1:
      screens::CaseDataScreen();
      break;
    case 2:
      screens::ScenarioScreen();
      break;
    case 3:
      screens::GrowthCalculator();
      break;
    case 4:
      installer::Installer(installer::kCopyForFriend);
      break;
    case 5:
      installer::Installer(installer::kInstall);
      break;
    case 6:
      installer::Installer(installer::kRemove);
      break;
    case 7:
      documents::TwoPageNotice();
      break;
    case 8:
      documents::PrintReadMe();
      break;
    case 9:
      reader::InformationReader();
      break;
    default:
      menu.leave = true;
      break;
  }
}

void ActOn(ScreenState& menu, uint8_t code) {
  if (const auto step = console::ListStepOf(code)) {
    step->step < 0 ? MenuUp(menu, step->by) : MenuDown(menu, step->by);
    return;
  }
  switch (code) {
    case console::kEsc:
      menu.leave = true;
      return;
    case console::kEnter:
      RunItem(menu, menu.selection);
      return;
    case console::kHelp:
      if (const int16_t help = kLayout.help[static_cast<std::size_t>(menu.selection)];
          help == console::kNoEntry) {
        RunItem(menu, menu.selection);
      } else {
        ShowScreen(help, ShowOverScreen);
      }
      return;
    default:
      break;
  }
  if (code >= console::kF1 && code <= console::kF10) {
    auto item = static_cast<int16_t>(code - console::kF1);
    MenuSelect(menu, item);
    RunItem(menu, item);
  }
}

[[noreturn]] void EndProgram() {
  HidePopups();
  console::SetCursorShape(console::SavedCursorShape);
  // Blank cells in the display's default text colour.
  uint8_t* video = platform::Video();
  for (int i = 0; i < platform::kScreenBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
  console::GotoCell(1, 20);
  platform::ExitProgram(0);
}

}  // namespace

void ProgramMain() {
  console::LoadScreenLibrary();
  // The chart's pictures; without them G on the results screen does nothing.
  console::LoadOwnPictures();
  console::MouseReset();
  model::CurrentScenario = 0;
  model::SetScenarioDefaults(0, 0);
  console::SaveCursorShape();
  console::SetCursorShape(platform::kHiddenCursor);
  // Files a killed run was writing when it ended go first.
  platform::Files().ClearStaleTemporaries("");
  if (!console::LoadSettings()) EndProgram();
  // Scenario 0 always starts from its defaults, whatever the file held.
  model::SetScenarioDefaults(0, 0);
  model::ResultYear = settings::DefaultResultYear();
  if (settings::ReaderColour() < 3) settings::SetReaderColour(11);

  ShowScreen(console::kTitlePrompt, Paint);
  console::ReadKey();
  ShowScreen(console::kMainMenu, Paint);
  ScreenState menu{.selection = kLastItem};
  MenuDown(menu, console::StepBy::kArrow);
  ShowScreen(console::kStartUpNotice, Show);
  console::MouseReset();
  console::ReadInput();  // only takes the notice down

  while (!menu.leave) {
    ShowScreen(console::kStartUpNotice, Hide);
    console::ParkMouse(kBar, menu.selection);
    console::LastKey = console::ReadInput();
    HidePopups();
    ActOn(menu, console::LastKey);
  }
  EndProgram();
}

}  // namespace shell
