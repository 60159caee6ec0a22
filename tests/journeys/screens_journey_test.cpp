// A user's session in a real terminal: the program in tmux, through the
// case data screen, the growth calculator, the reader, the installer (and the copy it
// makes, started on its own), the notice, the printing and the removal.
// The checks read only what the program itself writes, or compare the
// main menu with itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "tests/support/journey.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drive A (the program directory) and drive C side by side.
class ScreensJourney : public valm_test::ProgramJourney {
 protected:
  ScreensJourney() : ProgramJourney("valm-journey", VALM_PROGRAM, "a", {"c"}) {}

  // The program started in `directory`, with drive C and the printer file
  // inside the test's own directory; its exit code is shown when it ends.
  std::string ProgramCommand(const fs::path& directory) {
    return "cd '" + directory.string() + "' && env VALM_DRIVES='C=" + (base_ / "c").string() +
           "' VALM_PRINTER='file:" + (base_ / "printed.txt").string() +
           "' ./VALMOR.EXE; echo VALM-ENDED $?; sleep 60";
  }

  // The main menu, colours included, after a screen was opened with `open`
  // and left at once with the keys `close`, one at a time: the bar then
  // stands on that screen's item, where it is after the longer visit that
  // is compared with it.
  std::string MenuAfter(const std::string& menu, const std::string& open,
                        const std::vector<std::string>& close) {
    tmux_->Keys(open);
    std::string shown = tmux_->WaitForChange(menu);
    for (std::size_t i = 0; i + 1 < close.size(); ++i) {
      tmux_->Keys(close[i]);
      shown = tmux_->WaitForChange(shown);
    }
    tmux_->Keys(close.back());
    EXPECT_TRUE(tmux_->WaitForScreen(menu)) << open << "\n" << tmux_->Screen();
    return tmux_->SteadyColoured();
  }
};

TEST_F(ScreensJourney, ThroughEveryScreenAndBackToTheMenu) {
  valm_test::TmuxPane& t = *tmux_;
  std::string menu;
  ASSERT_TRUE(StartAtTheMenu(ProgramCommand(base_ / "a"), menu));

  // Case data screen: reported cases in 1987, saved on leaving with its help
  // pop-up up; the menu comes back in its own colours.
  const std::string entry_menu = MenuAfter(menu, "F2", {"Escape"});
  t.Keys("F2");
  t.WaitForChange(menu);
  t.Keys("F2 1987 Enter 5000 Enter");
  ASSERT_TRUE(t.WaitFor("5,000")) << t.Screen();
  EXPECT_NE(t.Screen().find("1987"), std::string::npos);
  const std::string entered = t.Screen();
  t.Keys("?");
  t.WaitForChange(entered);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForColoured(entry_menu)) << t.Screen();
  const std::string settings = valm_test::ReadFile(base_ / "a" / "VALMOR.DTA");
  ASSERT_EQ(settings.size(), settings::kSettingsBytes);
  EXPECT_EQ(settings::DecodeReal48(reinterpret_cast<const uint8_t*>(settings.data()) + 72 +
                                   (1987 - 1940) * 12 + 6),
            5000);

  // Calculator: ten doublings in the first year, a look at its help page.
  const std::string calculator_menu = MenuAfter(menu, "F4", {"Escape"});
  t.Keys("F4");
  t.WaitForChange(menu);
  t.Keys("1993 Enter 10 Enter");
  for (int i = 0; i < 9; ++i) t.Keys("0 Enter");
  ASSERT_TRUE(t.WaitFor("1,023")) << t.Screen();
  EXPECT_NE(t.Screen().find("1983"), std::string::npos);
  const std::string results = t.Screen();
  t.Keys("?");
  EXPECT_NE(t.WaitForChange(results), results);
  t.Keys("x");
  ASSERT_TRUE(t.WaitForScreen(results)) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForColoured(calculator_menu)) << t.Screen();

  // Reader: a topic page with its key hint, paging and the help window,
  // back to the menus.
  const std::string reader_menu = MenuAfter(menu, "F10", {"Escape"});
  t.Keys("F10");
  const std::string topics = t.WaitForChange(menu);
  t.Keys("F8");
  ASSERT_TRUE(t.WaitFor("pgup    pgdn    esc   '?' for help")) << t.Screen();
  const std::string first_page = t.WaitForChange(topics);
  t.Keys("End");
  const std::string last_page = t.WaitForChange(first_page);
  EXPECT_NE(last_page, first_page);
  t.Keys("?");
  t.WaitForChange(last_page);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(topics)) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForColoured(reader_menu)) << t.Screen();

  // Install on drive C, the drive offered.
  const std::string install_menu = MenuAfter(menu, "F6", {"Escape", "x"});
  t.Keys("F6");
  ASSERT_TRUE(t.WaitFor("Enter hard disk drive C")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("COMPLETED")) << t.Screen();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForColoured(install_menu)) << t.Screen();
  EXPECT_EQ(valm_test::ReadFile(base_ / "c" / "VALM.BAT"),
            "@ECHO OFF\r\nCD\\VALM > nul\r\nVALMOR > nul\r\n");
  struct stat info {};
  ASSERT_EQ(stat((base_ / "c" / "VALM" / "VALMOR.EXE").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);

  // The installed copy is a program that runs: start it, quit it.
  t.NewWindow(ProgramCommand(base_ / "c" / "VALM"));
  const std::string copy_title = t.WaitForChange("", 1);
  t.Keys("x", 1);
  const std::string copy_notice = t.WaitForChange(copy_title, 1);
  t.Keys("x", 1);
  t.WaitForChange(copy_notice, 1);
  t.Keys("Escape", 1);
  EXPECT_TRUE(t.WaitFor("VALM-ENDED 0", 1)) << t.Screen(1);

  // Notice: first page, second page, back.
  const std::string notice_menu = MenuAfter(menu, "F8", {"Escape"});
  t.Keys("F8");
  const std::string page1 = t.WaitForChange(menu);
  t.Keys("NPage");
  t.WaitForChange(page1);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForColoured(notice_menu)) << t.Screen();

  // Printing the read-me file into the printer file.
  const std::string print_menu = MenuAfter(menu, "F9", {"Escape"});
  t.Keys("F9");
  t.WaitForChange(menu);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForColoured(print_menu)) << t.Screen();
  std::string printed;
  for (int i = 0; i < 100 && printed.empty(); ++i) {
    std::this_thread::sleep_for(30ms);
    printed = valm_test::ReadFile(base_ / "printed.txt");
  }
  std::string first_line;
  std::getline(std::ifstream(base_ / "a" / "VALMREAD.ME"), first_line);
  if (!first_line.empty() && first_line.back() == '\r') first_line.pop_back();
  EXPECT_EQ(printed.substr(0, 8 + first_line.size()).substr(0, 80),
            (std::string(8, ' ') + first_line).substr(0, 80));

  // Remove from drive C again.
  const std::string remove_menu = MenuAfter(menu, "F7", {"Escape", "x"});
  t.Keys("F7");
  ASSERT_TRUE(t.WaitFor("Enter hard disk drive C")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("COMPLETED")) << t.Screen();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForColoured(remove_menu)) << t.Screen();
  EXPECT_FALSE(fs::exists(base_ / "c" / "VALM"));
  EXPECT_FALSE(fs::exists(base_ / "c" / "VALM.BAT"));

  t.Keys("Escape");
  EXPECT_TRUE(t.WaitFor("VALM-ENDED 0")) << t.Screen();
}

}  // namespace
