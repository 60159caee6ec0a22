// The echo program inside tmux (an empty configuration, escape-time 0, a
// server of its own), fed keys as tmux sends them to a program.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_pane.h"

namespace {

class EchoInTmux : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  // Starts the server with one 80x25 window running `command`.
  void Start(const std::string& command = VALM_ECHO_PROGRAM) { ASSERT_TRUE(pane_.Start(command)); }

  std::string Tmux(std::vector<std::string> args) { return pane_.Tmux(std::move(args)); }
  std::string Screen() { return pane_.Screen(); }
  std::string Row(int row) { return pane_.Row(row); }
  bool WaitFor(int row, const std::string& start) { return pane_.WaitForRowStart(row, start); }
  // capture-pane leaves out the blanks at the end of a row.
  bool WaitForRow(int row, const std::string& whole) { return pane_.WaitForRow(row, whole); }
  bool WaitForText(const std::string& text, int times = 1) { return pane_.WaitFor(text, 0, times); }
  void Keys(const std::string& key) { pane_.Keys(key); }

  valm_test::TempDir dir_{"valm-term"};  // outlives pane_, whose socket it holds
  valm_test::TmuxPane pane_{dir_.path()};
};

TEST_F(EchoInTmux, KeysAsTmuxSendsThem) {
  Start();
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  struct Case {
    const char* key;  // as send-keys names it
    const char* shown;
  };
  const Case cases[] = {
      {"F1", "KEY 0 59"},     {"F2", "KEY 0 60"},    {"F3", "KEY 0 61"},     {"F4", "KEY 0 62"},
      {"F5", "KEY 0 63"},     {"F6", "KEY 0 64"},    {"F7", "KEY 0 65"},     {"F8", "KEY 0 66"},
      {"F9", "KEY 0 67"},     {"F10", "KEY 0 68"},   {"M-1", "KEY 0 59"},    {"M-0", "KEY 0 68"},
      {"S-F1", "KEY 0 84"},   {"C-F1", "KEY 0 94"},  {"Home", "KEY 0 71"},   {"End", "KEY 0 79"},
      {"PPage", "KEY 0 73"},  {"NPage", "KEY 0 81"}, {"Up", "KEY 0 72"},     {"Down", "KEY 0 80"},
      {"Left", "KEY 0 75"},   {"Right", "KEY 0 77"}, {"BSpace", "KEY 8 14"}, {"Enter", "KEY 13 28"},
      {"Escape", "KEY 27 1"}, {"?", "KEY 63 0"},
  };
  int keys = 0;
  for (const Case& c : cases) {
    Keys(c.key);
    ASSERT_TRUE(WaitForRow(3, "KEYS " + std::to_string(++keys))) << c.key << "\n" << Screen();
    EXPECT_EQ(Row(2), c.shown) << c.key;
  }
}

// Alt+] is ESC ], as a terminal's reply begins: the keys typed right after
// it arrive, and a reply itself (here sent as raw bytes) types nothing.
TEST_F(EchoInTmux, AltBracketAndTheKeysAfterItArriveButRepliesTypeNothing) {
  Start();
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  Tmux({"send-keys", "-t", pane_.Target(), "M-]", "x"});
  ASSERT_TRUE(WaitForRow(3, "KEYS 2")) << Screen();
  EXPECT_EQ(Row(2), "KEY 120 0");
  Tmux({"send-keys", "-t", pane_.Target(), "M-]", "Enter"});
  ASSERT_TRUE(WaitForRow(3, "KEYS 4")) << Screen();
  EXPECT_EQ(Row(2), "KEY 13 28");
  // ESC ] 11;rgb:0/0/0 BEL, ESC ] 0;t ESC \, then "y".
  Tmux({"send-keys", "-t", pane_.Target(), "-H", "1b", "5d", "31", "31", "3b",
        "72",        "67", "62",           "3a", "30", "2f", "30", "2f", "30",
        "07",        "1b", "5d",           "30", "3b", "74", "1b", "5c", "79"});
  ASSERT_TRUE(WaitForRow(3, "KEYS 5")) << Screen();
  EXPECT_EQ(Row(2), "KEY 121 0");
}

TEST_F(EchoInTmux, ResizingBelow80x25AndBack) {
  Start();
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  Tmux({"resize-window", "-t", pane_.Target(), "-x", "70", "-y", "20"});
  ASSERT_TRUE(WaitForText("80 x 25")) << Screen();
  Keys("z");
  Tmux({"resize-window", "-t", pane_.Target(), "-x", "80", "-y", "25"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  EXPECT_TRUE(WaitForRow(2, "KEY 122 0")) << "the key read while the message was up\n" << Screen();
  EXPECT_TRUE(WaitFor(25, "END"));
  EXPECT_EQ(Screen().find("80 x 25"), std::string::npos);
}

TEST_F(EchoInTmux, SuspendedFromAShellAndBackWithFg) {
  // An interactive shell with job control of its own, as a user has.
  Start("env -i PATH=/usr/bin:/bin TERM=screen PS1='PROMPT$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(WaitForText("PROMPT$")) << Screen();
  Tmux({"send-keys", "-t", pane_.Target(), VALM_ECHO_PROGRAM, "Enter"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  Keys("C-z");
  ASSERT_TRUE(WaitForText("Stopped")) << "the shell has its terminal back\n" << Screen();
  Tmux({"send-keys", "-t", pane_.Target(), "fg", "Enter"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  EXPECT_TRUE(WaitFor(25, "END")) << "everything redrawn\n" << Screen();
  Keys("a");
  EXPECT_TRUE(WaitForRow(2, "KEY 97 0")) << "raw mode again: keys one by one\n" << Screen();
  Keys("C-q");
  // The prompts before the program, after its suspension and after its end.
  EXPECT_TRUE(WaitForText("PROMPT$", 3)) << Screen();
}

}  // namespace
