// The program itself (VALMOR.EXE and its data files from the program
// directory) on a pseudo-terminal: it starts, its menu highlight follows
// the keys and the mouse wheel, and Escape ends it with the terminal given
// back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/terminal/pty_session.h"

namespace {

using terminal_test::PtySession;
using terminal_test::TempDir;

// Every cell's colours, to see a highlight move without knowing the
// pictures.
std::string Colours(const terminal_test::VtermScreen& vt) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell = vt.Cell(r, c);
      out += static_cast<char>(cell.fg.rgb.red);
      out += static_cast<char>(cell.fg.rgb.blue);
      out += static_cast<char>(cell.bg.rgb.red);
      out += static_cast<char>(cell.bg.rgb.blue);
    }
  }
  return out;
}

TEST(RealProgramOnPty, MenuFollowsKeysAndWheelAndEscapeEndsItCleanly) {
  std::filesystem::path run = VALM_RUN_DIR;
  for (const char* f : valm_test::kDataFiles) {
    if (!std::filesystem::exists(run / f)) GTEST_SKIP() << "the program directory lacks " << f;
  }
  TempDir dir;
  valm_test::CopyDataFiles(dir.path());
  PtySession s(dir.path(),
               {{"TERM", "xterm-256color"},
                {"COLORTERM", "truecolor"},
                {"LC_ALL", "C.UTF-8"},
                {"HOME", dir.path().string()},
                {"VALM_PRINTER", "none"}},
               25, 80, (run / "VALMOR.EXE").string());
  auto drawn = [&] { return s.vt.Dump().find_first_not_of(" \n") != std::string::npos; };
  ASSERT_TRUE(s.WaitFor(drawn)) << "the title screen";
  std::string title = s.vt.Dump();
  s.Send("x");  // past the title
  ASSERT_TRUE(s.WaitFor([&] { return s.vt.Dump() != title; })) << s.vt.Dump();
  s.Send("x");  // the notice over the menu taken down
  std::string menu;
  for (int i = 0; i < 50 && menu != Colours(s.vt); ++i) {  // until the screen is still
    menu = Colours(s.vt);
    s.Settle(150);
  }

  // The highlight starts on the last item.
  s.Send("\x1b[<64;40;12M");  // a wheel notch up
  ASSERT_TRUE(s.WaitFor([&] { return Colours(s.vt) != menu; })) << "the highlight moved up";
  s.Send("\x1bOB");  // Down as an application-mode terminal sends it: back
  ASSERT_TRUE(s.WaitFor([&] { return Colours(s.vt) == menu; })) << s.vt.Dump();
  s.Send("\x1b[A");  // Up
  ASSERT_TRUE(s.WaitFor([&] { return Colours(s.vt) != menu; }));
  s.Send("\x1b[<65;40;12M");  // a notch down
  ASSERT_TRUE(s.WaitFor([&] { return Colours(s.vt) == menu; })) << s.vt.Dump();

  s.Send("\x1b");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(s.vt.alt_screen);
  EXPECT_EQ(s.vt.mouse_mode, 0);
  EXPECT_TRUE(s.vt.cursor_visible);
  termios t = s.Modes();
  EXPECT_NE(t.c_lflag & ICANON, 0u);
}

TEST(RealProgramOnPty, PastedTextIsTypedAndAnEndlessSequenceTypesNothing) {
  std::filesystem::path run = VALM_RUN_DIR;
  for (const char* f : valm_test::kDataFiles) {
    if (!std::filesystem::exists(run / f)) GTEST_SKIP() << "the program directory lacks " << f;
  }
  TempDir dir;
  valm_test::CopyDataFiles(dir.path());
  PtySession s(dir.path(),
               {{"TERM", "xterm-256color"},
                {"LC_ALL", "C.UTF-8"},
                {"HOME", dir.path().string()},
                {"VALM_PRINTER", "none"}},
               25, 80, (run / "VALMOR.EXE").string());
  auto drawn = [&] { return s.vt.Dump().find_first_not_of(" \n") != std::string::npos; };
  ASSERT_TRUE(s.WaitFor(drawn)) << "the title screen";
  EXPECT_NE(s.output.find("\x1b[?2004h"), std::string::npos) << "bracketed paste asked for";
  std::string title = s.vt.Dump();
  s.Send("x");
  ASSERT_TRUE(s.WaitFor([&] { return s.vt.Dump() != title; }));
  s.Send("x");
  s.Settle(300);
  const std::string menu = s.vt.Dump();
  s.Send("\x1bOR");  // F3: the scenario screen
  ASSERT_TRUE(s.WaitFor([&] { return s.vt.Dump() != menu; }));
  s.Settle(300);
  ASSERT_EQ(s.vt.Row(6).find("0.250"), std::string::npos) << s.vt.Dump();
  s.Send("\x1bOP");  // F1: the field of the first parameter
  s.Settle(300);

  // 100,002 bytes of a control sequence that never ends, in the reads a
  // terminal makes of it; then quiet.
  std::string endless = "\x1b[";
  for (int i = 0; i < 50000; ++i) endless += "1;";
  for (std::size_t at = 0; at < endless.size(); at += 4096) {
    s.Send(std::string_view(endless).substr(at, 4096));
    s.Settle(1);
  }
  s.Settle(600);
  EXPECT_EQ(s.vt.Dump().find("1111"), std::string::npos) << s.vt.Dump();

  s.Send("\x1b[200~0.25\x1b[201~\r");
  EXPECT_TRUE(s.WaitFor([&] { return s.vt.Row(6).find("0.250") != std::string::npos; }))
      << s.vt.Dump();

  s.Send("\x1b");
  s.Settle(300);
  s.Send("\x1b");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << s.vt.Dump();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(s.output.rfind("\x1b[?2004l"), std::string::npos) << "bracketed paste given back";
  EXPECT_GT(s.output.rfind("\x1b[?2004l"), s.output.rfind("\x1b[?2004h"));
}

}  // namespace

namespace {

// A second copy in the same program directory would undo the first's saves:
// it says so, naming the first's process, before it takes the terminal, and
// ends with 3; the first goes on. In another directory a second copy runs.
TEST(RealProgramOnPty, ASecondCopyInTheSameDirectorySaysWhoHasItAndDoesNotStart) {
  std::filesystem::path run = VALM_RUN_DIR;
  for (const char* f : valm_test::kDataFiles) {
    if (!std::filesystem::exists(run / f)) GTEST_SKIP() << "the program directory lacks " << f;
  }
  TempDir dir;
  TempDir other;
  valm_test::CopyDataFiles(dir.path());
  valm_test::CopyDataFiles(other.path());
  const std::map<std::string, std::string> env = {{"TERM", "xterm-256color"},
                                                  {"LC_ALL", "C.UTF-8"},
                                                  {"HOME", dir.path().string()},
                                                  {"VALM_PRINTER", "none"}};
  const std::string program = (run / "VALMOR.EXE").string();
  auto drawn = [](PtySession& s) {
    return [&s] { return s.vt.Dump().find_first_not_of(" \n") != std::string::npos; };
  };
  PtySession first(dir.path(), env, 25, 80, program);
  ASSERT_TRUE(first.WaitFor(drawn(first))) << "the first copy's title screen";

  PtySession second(dir.path(), env, 25, 80, program);
  const int status = second.WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(second.output.find("already running in " + dir.path().string() + " (process " +
                               std::to_string(first.pid) + ")"),
            std::string::npos)
      << second.output;
  EXPECT_EQ(second.output.find("\x1b[?1049h"), std::string::npos) << "the terminal was taken";
  EXPECT_NE(second.Modes().c_lflag & ICANON, 0u);

  PtySession elsewhere(other.path(), env, 25, 80, program);
  ASSERT_TRUE(elsewhere.WaitFor(drawn(elsewhere))) << "a copy in another directory starts";
  elsewhere.Send("\x1b");

  first.Send("x");
  first.Settle(200);
  first.Send("x");
  first.Settle(200);
  first.Send("\x1b");
  const int first_status = first.WaitExit();
  ASSERT_TRUE(WIFEXITED(first_status));
  EXPECT_EQ(WEXITSTATUS(first_status), 0);
}

}  // namespace
