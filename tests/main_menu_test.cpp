#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "model/model_data.h"
#include "settings/settings.h"
#include "tests/library_fixture.h"
#include "tests/test_support.h"

namespace {

using console::kDown;
using console::kEnter;
using console::kEsc;
using console::kHelp;
using console::kUp;

constexpr uint8_t kSelected = console::kMainMenuBar.selected;

class MainMenuTest : public valm_test::ProgramTest {
 protected:
  MainMenuTest() {
    auto entries = valm_test::FixtureEntries();
    // Help windows in a corner of their own so that the menu rows show.
    for (int e : {28, 29, 30, 80, 85, 83, 84, 81, 79}) {
      entries[static_cast<std::size_t>(e)].top = 1;
    }
    dir_.Write("VALMOR.HET", valm_test::LibraryBytes(entries));
    // A usable settings file whose scenario 0 is not the standard one.
    std::string block = valm_test::DistributedBytes("VALMOR.DTA");
    std::copy_n(block.begin() + settings::kScenariosOffset + settings::kScenarioBytes,
                settings::kScenarioBytes, block.begin() + settings::kScenariosOffset);
    block[3644] = static_cast<char>(1993 & 0xFF);
    block[3645] = static_cast<char>(1993 >> 8);
    block[3646] = 30;
    dir_.Write("VALMOR.DTA", block);
    io_->SetCursorShape(0x0607);
  }
  void Restart() {
    ProgramTest::Restart();
    io_->SetCursorShape(0x0607);
  }

  // Runs the program on the script; returns the exit code, or -1 when the
  // script ran out while it waited.
  int Run() {
    try {
      shell::ProgramMain();
    } catch (const platform::ProgramExit& exit) {
      return exit.code;
    } catch (const platform::ScriptExhausted&) {
      return -1;
    }
  }

  // The script up to the menu: a key for the title, an input that only
  // takes the notice down.
  void PastTitle() { io_->Type("t").Type("n"); }

  int SelectedItem() const {
    int selected = -1;
    for (int item = 0; item <= 10; ++item) {
      uint8_t a = io_->Attr(29, 10 + item);
      if (a == kSelected) {
        EXPECT_EQ(selected, -1) << "two bars";
        selected = item;
      }
      for (int c = 29; c <= 57; ++c) {
        EXPECT_EQ(io_->Attr(c, 10 + item), a) << "item " << item << " column " << c;
      }
    }
    return selected;
  }
};

TEST_F(MainMenuTest, GivingUpAtTheSettingsBoxEndsWithoutTheTitle) {
  std::filesystem::remove(dir_.path() / "VALMOR.DTA");
  io_->Code(kEnter).Code(kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(console::ScreenShown[console::kTitlePrompt], 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(io_->Row(r), std::string(80, ' '));
  EXPECT_EQ(io_->CursorRow(), 19);
  EXPECT_EQ(io_->CursorColumn(), 0);
  EXPECT_EQ(io_->Shape(), 0x0607);
}

TEST_F(MainMenuTest, TheStartClearsWhatAKilledSaveLeft) {
  dir_.Write(".VALMOR.DTA.new-Kx81qz", "a save a SIGKILL ended");
  dir_.Write(".VALMOR.DTA.backup", "not of the program's pattern");
  EXPECT_EQ(Run(), -1);  // waiting at the title screen
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / ".VALMOR.DTA.new-Kx81qz"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / ".VALMOR.DTA.backup"));
}

TEST_F(MainMenuTest, StartsOnTheLastItemAndEnterQuits) {
  PastTitle();
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(SelectedItem(), 10);
  EXPECT_EQ(console::MouseRefX, 160);
  EXPECT_EQ(console::MouseRefY, 80);
  EXPECT_EQ(io_->Shape(), 0x2000);
  EXPECT_EQ(console::ScreenShown[console::kStartUpNotice], 0);  // the notice is down
}

TEST_F(MainMenuTest, TheFirstInputOnlyTakesTheNoticeDown) {
  for (uint8_t first : {kEsc, uint8_t{159}, kEnter}) {
    Restart();
    io_->Type("t").Code(first);
    EXPECT_EQ(Run(), -1) << int(first);
    EXPECT_EQ(SelectedItem(), 10);
  }
}

TEST_F(MainMenuTest, EnterOnTheLastItemAndEscQuit) {
  PastTitle();
  io_->Code(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(io_->Row(1), std::string(80, ' '));
  Restart();
  io_->Type("tn").Code(kUp).Code(kEsc);
  EXPECT_EQ(Run(), 0);
}

TEST_F(MainMenuTest, NoWrapAround) {
  PastTitle();
  io_->Code(kDown);
  for (int i = 0; i < 12; ++i) io_->Code(kUp);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(SelectedItem(), 0);
  EXPECT_EQ(console::MouseRefY, 40);
}

TEST_F(MainMenuTest, MouseMovesTheBarAndUnusedCodesDoNothing) {
  PastTitle();
  io_->Step(0, -16).Step(0, -16);  // two rows up
  io_->Step(32, 0).Type("zq").Code(177);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(SelectedItem(), 8);
}

TEST_F(MainMenuTest, HelpWindowStaysUntilTheNextInputWhichIsActedOn) {
  PastTitle();
  io_->Code(kUp).Code(kUp).Code(kHelp);  // the help of item 8
  io_->Code(kUp);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(console::ScreenShown[console::kHelpPrint], 0);
  EXPECT_EQ(SelectedItem(), 7);
  Restart();
  io_->Type("tn").Code(kHelp);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(console::ScreenShown[console::kHelpQuit], 1);  // the help of item 10
  EXPECT_EQ(io_->Char(1, 1), 'A' + 79 % 26);
  Restart();
  io_->Type("tn").RightClick().Code(kUp);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(console::ScreenShown[console::kHelpQuit], 0);
  EXPECT_EQ(SelectedItem(), 9);
  EXPECT_EQ(io_->Char(1, 1), 'A' + 75 % 26);  // the menu is back
}

TEST_F(MainMenuTest, HelpWindowsOfEveryItem) {
  const int help[] = {28, 29, 30, 80, 85, 83, 84, -1, 81, -1, 79};
  for (int item = 0; item <= 10; ++item) {
    if (help[item] < 0) continue;
    Restart();
    io_->Type("tn");
    for (int i = 10; i > item; --i) io_->Code(kUp);
    io_->Code(kHelp);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(console::ScreenShown[static_cast<std::size_t>(help[item])], 1) << item;
  }
}

TEST_F(MainMenuTest, StartUpResetsScenarioZeroAndTheReaderColour) {
  std::string block = dir_.Read("VALMOR.DTA");
  block[3646] = 1;
  dir_.Write("VALMOR.DTA", block);
  PastTitle();
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(settings::ReaderColour(), 11);
  EXPECT_EQ(model::ResultYear, 1993);
  EXPECT_EQ(model::CurrentScenario, 0);
  // Scenario 0 starts from its standard values, not from the file's.
  const auto at = static_cast<std::ptrdiff_t>(settings::kScenariosOffset);
  const std::string started(settings::SettingsBlock.begin() + at,
                            settings::SettingsBlock.begin() + at + settings::kScenarioBytes);
  EXPECT_NE(started, block.substr(settings::kScenariosOffset, settings::kScenarioBytes));
  model::SetScenarioDefaults(0, 0);
  EXPECT_EQ(started, std::string(settings::SettingsBlock.begin() + at,
                                 settings::SettingsBlock.begin() + at + settings::kScenarioBytes));
  EXPECT_EQ(dir_.Read("VALMOR.DTA")[3646], 1);  // the file keeps its value
}

}  // namespace
