#include "shell/main_menu.h"

#include <array>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings.h"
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

namespace shell {

using console::Hide;
using console::HideOverScreen;
using console::Paint;
using console::Show;
using console::ShowOverScreen;
using console::ShowScreen;

int16_t MenuSel = 10;

namespace {

constexpr int16_t kLastItem = 10;
constexpr int16_t kQuit = 99;
constexpr uint8_t kSelected = 0x3F;
constexpr uint8_t kNormal = 0x1E;
constexpr int16_t kBarColumn = 29;
constexpr int16_t kBarWidth = 29;
constexpr int16_t kMouseColumn = 40;

// Item k sits on screen row 10 + k.
constexpr std::array<int16_t, 11> MenuRows = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// The help window of each item on "?"; none where "?" runs the item itself.
constexpr int16_t kNoHelp = -1;
constexpr std::array<int16_t, 11> MenuHelp = {
    console::kHelpResults,  console::kHelpCaseData,
    console::kHelpScenario, console::kHelpGrowthCalculator,
    console::kHelpCopy,     console::kHelpInstall,
    console::kHelpRemove,   kNoHelp,
    console::kHelpPrint,    kNoHelp,
    console::kHelpQuit};

// Every window that "?" can leave up, taken down before the next input is
// acted on (and the notice's first page, should it still count as shown).
constexpr std::array<int16_t, 10> PopupWindows = {
    console::kHelpResults,  console::kHelpCaseData,
    console::kHelpScenario, console::kHelpGrowthCalculator,
    console::kHelpCopy,     console::kHelpInstall,
    console::kHelpRemove,   console::kNoticePage1,
    console::kHelpPrint,    console::kHelpQuit};

void HidePopups() {
  ShowScreen(console::kStartUpNotice, Hide);
  for (int16_t entry : PopupWindows) ShowScreen(entry, HideOverScreen);
}

void PaintItem(int16_t item, uint8_t attribute) {
  console::PaintAttr(attribute, kBarWidth, MenuRows[static_cast<std::size_t>(item)], kBarColumn);
}

void MenuSelect(int16_t item) {
  HidePopups();
  PaintItem(MenuSel, kNormal);
  MenuSel = item;
  PaintItem(item, kSelected);
  console::MouseMoveTo(kMouseColumn, MenuRows[static_cast<std::size_t>(item)]);
}

// No wrap-around: at either end the bar is repainted in place.
void MenuUp() { MenuSelect(MenuSel > 0 ? static_cast<int16_t>(MenuSel - 1) : MenuSel); }
void MenuDown() { MenuSelect(MenuSel < kLastItem ? static_cast<int16_t>(MenuSel + 1) : MenuSel); }

void RunItem(int16_t item) {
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
      installer::Installer(2);
      break;
    case 5:
      installer::Installer(1);
      break;
    case 6:
      installer::Installer(3);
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
      MenuSel = kQuit;
      break;
  }
}

void ActOn(uint8_t code) {
  switch (code) {
    case console::kUp:
    case console::kMouseUp:
      MenuUp();
      return;
    case console::kDown:
    case console::kMouseDown:
      MenuDown();
      return;
    case console::kEsc:
      MenuSel = kQuit;
      return;
    case console::kEnter:
      RunItem(MenuSel);
      return;
    case console::kHelp:
      if (MenuHelp[static_cast<std::size_t>(MenuSel)] == kNoHelp) {
        RunItem(MenuSel);
      } else {
        ShowScreen(MenuHelp[static_cast<std::size_t>(MenuSel)], ShowOverScreen);
      }
      return;
    default:
      break;
  }
  if (code >= console::kF1 && code <= console::kF10) {
    auto item = static_cast<int16_t>(code - console::kF1);
    MenuSelect(item);
    RunItem(item);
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
  console::MouseReset();
  model::CurrentScenario = 0;
  model::SetScenarioDefaults(0, 0);
  console::SaveCursorShape();
  console::SetCursorShape(platform::kHiddenCursor);
  if (!console::LoadSettings()) EndProgram();
  // Scenario 0 always starts from its defaults, whatever the file held.
  model::SetScenarioDefaults(0, 0);
  model::ResultYear = console::DefaultResultYear();
  if (console::ReaderColour() < 3) console::SetReaderColour(11);

  ShowScreen(console::kTitlePrompt, Paint);
  console::ReadKey();
  ShowScreen(console::kMainMenu, Paint);
  MenuSel = kLastItem;
  MenuDown();
  ShowScreen(console::kStartUpNotice, Show);
  console::MouseReset();
  console::ReadInput();  // only takes the notice down

  while (MenuSel != kQuit) {
    ShowScreen(console::kStartUpNotice, Hide);
    console::MouseMoveTo(kMouseColumn, MenuRows[static_cast<std::size_t>(MenuSel)]);
    console::LastKey = console::ReadInput();
    HidePopups();
    ActOn(console::LastKey);
  }
  EndProgram();
}

void ResetMenuState() { MenuSel = kLastItem; }

}  // namespace shell
