// The echo program inside tmux (an empty configuration, escape-time 0, a
// server of its own), fed keys as tmux sends them to a program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal/pty_session.h"

extern char** environ;

namespace {

// Runs tmux with these arguments; its standard output when asked for.
// The server that a new session starts keeps the standard output it is
// given, so a command that starts one gets /dev/null.
std::string RunTmux(const std::string& socket_dir, const std::string& socket,
                    std::vector<std::string> args, bool output = false) {
  std::vector<std::string> all = {"tmux", "-f", "/dev/null", "-L", socket};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> env = {"LC_ALL=C.UTF-8", "TMUX_TMPDIR=" + socket_dir};
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("LC_ALL=", 0) != 0 && entry.rfind("TMUX", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return text;
}

class EchoInTmux : public ::testing::Test {
 protected:
  EchoInTmux() {
    static std::atomic<int> count{0};
    socket_ = "valm-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  }
  // Starts a server of its own with one 80x25 window running `command`.
  void Start(const std::string& command = VALM_ECHO_PROGRAM) {
    RunTmux(dir_.path().string(), socket_,
            {"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command, ";", "set-option",
             "-g", "escape-time", "0"});
  }
  ~EchoInTmux() override { Tmux({"kill-server"}); }

  std::string Tmux(std::vector<std::string> args, bool output = false) {
    return RunTmux(dir_.path().string(), socket_, std::move(args), output);
  }
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "t"}, true); }
  std::string Row(int row) {  // counted from 1
    std::string screen = Screen();
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) {
      at = screen.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return screen.substr(at, screen.find('\n', at) - at);
  }
  bool WaitFor(int row, const std::string& start) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (Row(row).rfind(start, 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // capture-pane leaves out the blanks at the end of a row.
  bool WaitForRow(int row, const std::string& whole) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (Row(row) == whole) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool WaitForText(const std::string& text, int times = 1) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      std::string screen = Screen();
      int found = 0;
      for (std::size_t at = screen.find(text); at != std::string::npos;
           at = screen.find(text, at + 1)) {
        ++found;
      }
      if (found >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Keys(const std::string& key) { Tmux({"send-keys", "-t", "t", key}); }

  terminal_test::ScratchDir dir_;  // the server's socket, removed with it
  std::string socket_;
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

TEST_F(EchoInTmux, ResizingBelow80x25AndBack) {
  Start();
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  Tmux({"resize-window", "-t", "t", "-x", "70", "-y", "20"});
  ASSERT_TRUE(WaitForText("80 x 25")) << Screen();
  Keys("z");
  Tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  EXPECT_TRUE(WaitForRow(2, "KEY 122 0")) << "the key read while the message was up\n" << Screen();
  EXPECT_TRUE(WaitFor(25, "END"));
  EXPECT_EQ(Screen().find("80 x 25"), std::string::npos);
}

TEST_F(EchoInTmux, SuspendedFromAShellAndBackWithFg) {
  // An interactive shell with job control of its own, as a user has.
  Start("env -i PATH=/usr/bin:/bin TERM=screen PS1='PROMPT$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(WaitForText("PROMPT$")) << Screen();
  Tmux({"send-keys", "-t", "t", VALM_ECHO_PROGRAM, "Enter"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  Keys("C-z");
  ASSERT_TRUE(WaitForText("Stopped")) << "the shell has its terminal back\n" << Screen();
  Tmux({"send-keys", "-t", "t", "fg", "Enter"});
  ASSERT_TRUE(WaitFor(1, "ECHO")) << Screen();
  EXPECT_TRUE(WaitFor(25, "END")) << "everything redrawn\n" << Screen();
  Keys("a");
  EXPECT_TRUE(WaitForRow(2, "KEY 97 0")) << "raw mode again: keys one by one\n" << Screen();
  Keys("C-q");
  // The prompts before the program, after its suspension and after its end.
  EXPECT_TRUE(WaitForText("PROMPT$", 3)) << Screen();
}

}  // namespace
