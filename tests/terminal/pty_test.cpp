// The terminal backend end to end: the echo program on a pseudo-terminal,
// fed bytes as xterm sends them, read back through libvterm.
#include <gtest/gtest.h>
#include <spawn.h>

#include <fstream>
#include <sstream>

#include "tests/terminal/pty_session.h"

namespace {

using terminal_test::NowMs;
using terminal_test::PtySession;
using terminal_test::TempDir;

class EchoOnPty : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env() const {
    return {{"TERM", "xterm-256color"},
            {"COLORTERM", "truecolor"},
            {"LC_ALL", "C.UTF-8"},
            {"HOME", dir_.path().string()},
            {"VALM_PRINTER", "file:" + (dir_.path() / "PRINTS.TXT").string()}};
  }
  // Started and showing its first screen.
  std::unique_ptr<PtySession> Start(int rows = 25, int columns = 80) {
    auto s = std::make_unique<PtySession>(dir_.path(), Env(), rows, columns);
    EXPECT_TRUE(s->WaitForRow(25, "END")) << s->vt.Dump();
    return s;
  }
  // Sends bytes and waits until the program has read `keys` keys in all.
  static bool KeyRead(PtySession& s, std::string_view bytes, int keys) {
    s.Send(bytes);
    return s.WaitForRow(3, "KEYS " + std::to_string(keys) + " ");
  }
  static void ExpectGivenBack(PtySession& s) {
    EXPECT_FALSE(s.vt.alt_screen) << "alternate screen left";
    EXPECT_EQ(s.vt.mouse_mode, 0) << "mouse reports off";
    EXPECT_TRUE(s.vt.cursor_visible);
    termios t = s.Modes();
    EXPECT_NE(t.c_lflag & ICANON, 0u) << "termios restored";
    EXPECT_NE(t.c_lflag & ECHO, 0u);
    EXPECT_NE(s.output.find("\x1b[?7h"), std::string::npos) << "autowrap back on";
  }

  TempDir dir_;
};

TEST_F(EchoOnPty, TakesTheTerminalAndGivesItBackOnExit) {
  auto s = Start();
  EXPECT_TRUE(s->vt.alt_screen);
  EXPECT_NE(s->vt.mouse_mode, 0);
  EXPECT_FALSE(s->vt.cursor_visible) << "shape 2000h hides the cursor";
  EXPECT_EQ(s->Modes().c_lflag & (ICANON | ECHO), 0u) << "raw mode";
  EXPECT_NE(s->output.find("\x1b[?1003h"), std::string::npos) << "any-motion tracking";
  EXPECT_NE(s->output.find("\x1b[?1006h"), std::string::npos) << "SGR reports";
  EXPECT_NE(s->output.find("\x1b[?7l"), std::string::npos) << "autowrap off";

  // The cursor as the program sets it.
  ASSERT_TRUE(KeyRead(*s, "\x14", 1));
  EXPECT_TRUE(s->vt.cursor_visible);
  EXPECT_EQ(s->vt.Cursor().row, 9);
  EXPECT_EQ(s->vt.Cursor().col, 4);
  ASSERT_TRUE(KeyRead(*s, "\x14", 2));
  EXPECT_FALSE(s->vt.cursor_visible);

  s->Send("\x11");
  int status = s->WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectGivenBack(*s);
}

TEST_F(EchoOnPty, KeysAsXtermSendsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;  // row 2
  };
  const Case cases[] = {
      {"letter", "a", "KEY 97 0"},
      {"F1", "\x1bOP", "KEY 0 59"},
      {"F5", "\x1b[15~", "KEY 0 63"},
      {"F10", "\x1b[21~", "KEY 0 68"},
      {"Alt+1 for F1",
       "\x1b"
       "1",
       "KEY 0 59"},
      {"Alt+0 for F10",
       "\x1b"
       "0",
       "KEY 0 68"},
      {"Shift+F1", "\x1b[1;2P", "KEY 0 84"},
      {"Ctrl+F1", "\x1b[1;5P", "KEY 0 94"},
      {"Alt+F1", "\x1b[1;3P", "KEY 0 104"},
      {"Up", "\x1b[A", "KEY 0 72"},
      {"Down", "\x1bOB", "KEY 0 80"},
      {"Home", "\x1b[H", "KEY 0 71"},
      {"End", "\x1b[F", "KEY 0 79"},
      {"Page Up", "\x1b[5~", "KEY 0 73"},
      {"Page Down", "\x1b[6~", "KEY 0 81"},
      {"Backspace", "\x7f", "KEY 8 14"},
      {"Enter", "\r", "KEY 13 28"},
      {"e acute", "\xc3\xa9", "KEY 130 0"},
  };
  auto s = Start();
  int keys = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(KeyRead(*s, c.bytes, ++keys)) << c.what << "\n" << s->vt.Dump();
    EXPECT_EQ(s->vt.Row(1).substr(0, c.shown.size() + 1), c.shown + " ") << c.what;
  }
}

TEST_F(EchoOnPty, EscapeIsAnsweredAtOnceAndSplitSequencesAreNotMisread) {
  auto s = Start();
  int64_t sent = NowMs();
  ASSERT_TRUE(KeyRead(*s, "\x1b", 1));
  int64_t answered = NowMs() - sent;
  EXPECT_EQ(s->vt.Row(1).substr(0, 9), "KEY 27 1 ");
  // The bound here only catches an Escape left waiting for the next key;
  // the decoder's own tests hold its timer to 50 ms.
  EXPECT_LT(answered, 2000);
  RecordProperty("escape_answered_ms", static_cast<int>(answered));
  std::printf("Escape answered after %lld ms\n", static_cast<long long>(answered));

  s->Send("\x1b[");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(KeyRead(*s, "1;5A", 2));
  EXPECT_EQ(s->vt.Row(1).substr(0, 10), "KEY 0 141 ") << "Ctrl+Up, split in two";
}

TEST_F(EchoOnPty, MouseMovementBecomesDriverMovementAndClicksAreSeenSeparately) {
  auto s = Start();
  // The program's first read, before any report: otherwise the first move
  // and that read are one change.
  ASSERT_TRUE(s->WaitForRow(5, "MOUSE READS 1")) << s->vt.Dump();
  // The first report only tells where the pointer is.
  s->Send("\x1b[<35;10;10M");
  s->Send("\x1b[<35;12;10M");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 96 0")) << s->vt.Dump();
  s->Send("\x1b[<35;12;7M");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 72 0")) << s->vt.Dump();
  ASSERT_TRUE(s->WaitForRow(5, "MOUSE READS 3")) << "the first read, then two moves";
  // Press and release in one write: two reads.
  s->Send("\x1b[<0;12;7M\x1b[<0;12;7m");
  ASSERT_TRUE(s->WaitForRow(5, "MOUSE READS 5")) << s->vt.Dump();
  EXPECT_EQ(s->vt.Row(3).substr(0, 15), "MOUSE 336 72 0 ");
  s->Send("\x1b[<2;12;7M");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 72 2"));
  s->Send("\x1b[<2;12;7m");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 72 0"));
  // A wheel notch: more than the 10 units of a step up or down.
  s->Send("\x1b[<65;12;7M");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 88 0")) << s->vt.Dump();
  s->Send("\x1b[<64;12;7M\x1b[<64;12;7M");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 336 56 0")) << s->vt.Dump();
  // The older X10 encoding of a terminal without SGR reports.
  s->Send("\x1b[M#-'");
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 344 56 0")) << s->vt.Dump();
}

TEST_F(EchoOnPty, MouseUsedDuringAKeyOnlyWaitIsNotReplayedAfterIt) {
  auto s = Start();
  s->Send("\x1b[<35;10;10M");
  ASSERT_TRUE(s->WaitForRow(5, "MOUSE READS 1")) << s->vt.Dump();
  ASSERT_TRUE(KeyRead(*s, "\x0b", 1));
  // While it waits for a key: a move, a click, another move.
  s->Send("\x1b[<35;12;10M\x1b[<0;12;10M\x1b[<0;12;10m\x1b[<35;14;10M");
  s->Settle(100);
  s->Send("x");
  ASSERT_TRUE(s->WaitForRow(7, "WAITED 120")) << s->vt.Dump();
  // The driver is where the mouse went, in one read, with no click left.
  ASSERT_TRUE(s->WaitForRow(4, "MOUSE 352 96 0")) << s->vt.Dump();
  s->Settle(100);
  EXPECT_EQ(s->vt.Row(4).substr(0, 13), "MOUSE READS 2") << s->vt.Dump();
}

TEST_F(EchoOnPty, ATooSmallWindowAsksForMoreAndTheProgramCarriesOn) {
  auto s = Start();
  s->Resize(20, 60);
  ASSERT_TRUE(s->WaitFor([&] { return s->vt.Dump().find("80 x 25") != std::string::npos; }))
      << s->vt.Dump();
  s->Send("k");  // read while the message is up
  s->Settle(200);
  EXPECT_NE(s->vt.Dump().find("80 x 25"), std::string::npos);
  s->Resize(30, 100);
  ASSERT_TRUE(s->WaitForRow(3, "KEYS 1")) << s->vt.Dump();
  EXPECT_TRUE(s->WaitForRow(25, "END"));
  EXPECT_EQ(s->vt.Row(0).substr(0, 5), "ECHO ");
  EXPECT_EQ(s->vt.Row(24).substr(79, 1), "#");
  EXPECT_EQ(s->vt.Dump().find("80 x 25"), std::string::npos) << s->vt.Dump();
  s->Resize(25, 80);
  ASSERT_TRUE(KeyRead(*s, "x", 2));
  EXPECT_EQ(s->vt.Row(24).substr(79, 1), "#");
}

TEST_F(EchoOnPty, ARunTimeErrorGivesTheTerminalBackThenSaysWhatFailed) {
  auto s = Start();
  s->Send("\x05");
  int status = s->WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  ExpectGivenBack(*s);
  std::size_t restored = s->output.rfind("\x1b[?1049l");
  std::size_t report = s->output.find("run-time error 2 (file not found): ECHO.DAT");
  ASSERT_NE(report, std::string::npos) << s->output;
  EXPECT_LT(restored, report) << "the report comes after the terminal is given back";
}

TEST_F(EchoOnPty, SignalsThatEndTheProgramGiveTheTerminalBack) {
  struct Case {
    const char* what;
    std::string key;  // sent, or empty to send the signal
    int signal;
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", SIGINT},
      {"SIGTERM", "", SIGTERM},
      {"SIGHUP", "", SIGHUP},
      {"a crash", "\x02", SIGABRT},
  };
  for (const Case& c : cases) {
    auto s = Start();
    if (c.key.empty()) {
      kill(s->pid, c.signal);
    } else {
      s->Send(c.key);
    }
    int status = s->WaitExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.what;
    ExpectGivenBack(*s);
  }
}

// A signal that ends the program while a file is written under a named
// temporary (a file system without unnamed files) takes the temporary away.
TEST_F(EchoOnPty, ASignalThatEndsTheProgramRemovesItsFileInProgress) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    auto s = Start();
    ASSERT_TRUE(KeyRead(*s, "\x17", 1));
    ASSERT_TRUE(s->WaitForRow(7, "WRITING")) << s->vt.Dump();
    auto in_progress = [&] {
      int count = 0;
      for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
        count += e.path().filename().string().rfind(".ECHO.DAT.new-", 0) == 0 ? 1 : 0;
      }
      return count;
    };
    ASSERT_EQ(in_progress(), 1) << "the temporary while it is written";
    kill(s->pid, sig);
    const int status = s->WaitExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(in_progress(), 0) << "signal " << sig << " left the temporary";
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ECHO.DAT"));
    ExpectGivenBack(*s);
  }
}

TEST_F(EchoOnPty, SuspendGivesTheTerminalBackAndContinuingRedraws) {
  auto s = Start();
  ASSERT_TRUE(KeyRead(*s, "a", 1));
  std::size_t before = s->output.size();
  // Ctrl+Z. Without a job-control shell between this test and the program
  // the stop itself is discarded (an orphaned process group), but the
  // terminal is given back and taken again all the same.
  s->Send("\x1a");
  ASSERT_TRUE(
      s->WaitFor([&] { return s->output.find("\x1b[?1049l", before) != std::string::npos; }));
  kill(s->pid, SIGCONT);
  ASSERT_TRUE(s->WaitFor([&] { return s->vt.alt_screen && s->vt.Row(0).rfind("ECHO", 0) == 0; }))
      << s->vt.Dump();
  EXPECT_EQ(s->Modes().c_lflag & (ICANON | ECHO), 0u) << "raw mode again";
  ASSERT_TRUE(KeyRead(*s, "b", 2));
  EXPECT_TRUE(s->WaitForRow(2, "KEY 98 0"));
  EXPECT_TRUE(s->WaitForRow(25, "END")) << "everything redrawn";
}

TEST_F(EchoOnPty, APrintJobGoesToTheChosenFile) {
  auto s = Start();
  ASSERT_TRUE(KeyRead(*s, "\x10", 1));
  ASSERT_TRUE(KeyRead(*s, "\x10", 2));
  std::ifstream in(dir_.path() / "PRINTS.TXT", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "PRINTED\r\nPRINTED\r\n");
}

TEST(EchoWithoutATerminal, SaysSoOnOneLineAndFails) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::string program = VALM_ECHO_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(message, "VALMOR.EXE: needs a terminal on standard input and output\n");
}

}  // namespace
