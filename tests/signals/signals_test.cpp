// The program in a real terminal, sent what a terminal user sends: Ctrl+C
// and SIGINT, SIGTERM, SIGHUP, a suspension and its continuation, storms of
// window-size changes, and a terminal that is closed under it. After each
// the terminal's modes are what they were before (as `stty -g` prints
// them), and nothing of the program is left running.
//
// The program runs on a pseudo-terminal behind a small job-control shell,
// as from an interactive shell: it is the terminal's foreground process
// group and its parent is in the same session, so a suspension really
// stops it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

using valm_test::NowMs;

bool ProgramBuilt() {
  if (!fs::exists(fs::path(VALM_RUN_DIR) / "VALMOR.EXE")) return false;
  for (const char* name : valm_test::kDataFiles) {
    if (!fs::exists(fs::path(VALM_RUN_DIR) / name)) return false;
  }
  return true;
}

// The state letter of /proc/<pid>/stat ('T' stopped), or 0 when the
// process is gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const std::size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() ? 0 : line[paren + 2];
}

// Processes still in the session whose leader was `leader`.
std::vector<pid_t> SessionMembers(pid_t leader) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(line.substr(paren + 2));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    fields >> state >> ppid >> pgrp >> session;
    if (session == leader && state != "Z") found.push_back(std::stoi(name));
  }
  return found;
}

// The program on a pseudo-terminal behind a job-control shell.
class TerminalRun {
 public:
  explicit TerminalRun(const fs::path& dir, bool forward_hangup = true) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    char name[128] = {};
    int slave = -1;
    if (openpty(&master_, &slave, name, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    slave_name_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    modes_before_ = Stty();
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe");

    std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=" + dir.string(),
                                    "PATH=/usr/bin:/bin"};
    const std::string program = (dir / "VALMOR.EXE").string();
    fflush(nullptr);
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(report[0]);
      RunShell(slave, report[1], dir, program, env, forward_hangup);
    }
    close(slave);
    close(report[1]);
    if (read(report[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    close(report[0]);
  }

  ~TerminalRun() {
    if (shell_ > 0 && !reaped_) {
      kill(-program_, SIGKILL);
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  pid_t program() const { return program_; }
  pid_t shell() const { return shell_; }
  const std::string& modes_before() const { return modes_before_; }
  const std::string& output() const { return output_; }

  // The modes of the terminal as `stty -g` prints them.
  std::string Stty() const {
    const std::string command = "stty -g < " + slave_name_ + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char buffer[512] = {};
    std::string out;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
  }

  void Send(const std::string& bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "cannot write to the terminal";
    }
  }

  // Reads what the program writes until done() holds or the time is up.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms = 10000) {
    const int64_t end = NowMs() + timeout_ms;
    while (!done()) {
      const int64_t left = end - NowMs();
      if (left <= 0) return done();
      Drain(static_cast<int>(std::min<int64_t>(left, 50)));
    }
    return true;
  }
  // Reads until the program has written nothing for quiet_ms.
  void Settle(int quiet_ms = 300) {
    std::size_t seen = output_.size();
    int64_t last_change = NowMs();
    const int64_t end = NowMs() + 10000;
    while (NowMs() - last_change < quiet_ms && NowMs() < end) {
      Drain(50);
      if (output_.size() != seen) {
        seen = output_.size();
        last_change = NowMs();
      }
    }
  }

  // From the title screen on, past the notice, into the main menu.
  void ToMainMenu() {
    ASSERT_TRUE(WaitFor([&] { return output_.size() > 2000; })) << "no title screen";
    Settle();
    Send("x");  // the title screen's key
    Settle();
    Send("x");  // the input that takes the notice down
    Settle();
  }

  // Waits for the shell to end (it ends with the program) and gives the
  // program's status: its exit code, or 128 + the signal that ended it.
  int WaitEnd(int timeout_ms = 10000) {
    const int64_t end = NowMs() + timeout_ms;
    int status = 0;
    while (NowMs() < end) {
      Drain(20);
      const pid_t done = waitpid(shell_, &status, WNOHANG);
      if (done == shell_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
      }
    }
    return -1;
  }

  void Resize(int rows, int columns) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);  // the terminal sends SIGWINCH itself
  }

  void CloseTerminal() {
    close(master_);
    master_ = -1;
  }

 private:
  void Drain(int timeout_ms) {
    if (master_ < 0) {
      usleep(static_cast<useconds_t>(timeout_ms) * 1000);
      return;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    if (n <= 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
  }

  // The job-control shell: a session of its own with the terminal as its
  // controlling terminal, the program as its foreground job, and an end
  // that reports how the program ended. It passes a hangup on to the job,
  // as interactive shells do, unless told to ignore it.
  [[noreturn]] static void RunShell(int slave, int report, const fs::path& dir,
                                    const std::string& program, const std::vector<std::string>& env,
                                    bool forward_hangup) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      close(report);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> envp;
      std::vector<std::string> strings = env;
      for (std::string& s : strings) envp.push_back(s.data());
      envp.push_back(nullptr);
      std::string path = program;
      char* argv[] = {path.data(), nullptr};
      execve(path.c_str(), argv, envp.data());
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(slave, job);
    static pid_t forward_to = 0;
    forward_to = job;
    if (forward_hangup) {
      signal(SIGHUP, [](int) { kill(-forward_to, SIGHUP); });
    } else {
      signal(SIGHUP, SIG_IGN);
    }
    if (write(report, &job, sizeof job) != sizeof job) _exit(125);
    close(report);
    int status = 0;
    while (true) {
      const pid_t done = waitpid(job, &status, WUNTRACED);
      if (done < 0 && errno == EINTR) continue;
      if (done == job && WIFSTOPPED(status)) continue;  // stopped: wait for it to go on
      break;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  int master_ = -1;
  std::string slave_name_;
  std::string modes_before_;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  bool reaped_ = false;
  std::string output_;
};

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramBuilt()) GTEST_SKIP() << "the program and its data files are not built yet";
    if (system("command -v stty >/dev/null 2>&1") != 0) GTEST_SKIP() << "no stty";
    // A scratch copy of the program directory.
    ASSERT_FALSE(dir_.path().empty());
    valm_test::CopyProgramDirectory(dir_.path(), fs::path(VALM_RUN_DIR) / "VALMOR.EXE");
  }
  // Nothing of the run is left, and the terminal has its modes back.
  static void ExpectClean(TerminalRun& run, bool terminal_open = true) {
    EXPECT_EQ(ProcessState(run.program()), 0) << "the program is gone";
    EXPECT_TRUE(SessionMembers(run.shell()).empty()) << "nothing left in the terminal's session";
    if (terminal_open) {
      EXPECT_EQ(run.Stty(), run.modes_before()) << "the terminal's modes";
    }
  }

  valm_test::TempDir dir_{"valm-signals"};
};

TEST_F(SignalsTest, TheProgramTakesTheTerminalAndEscapeGivesItBack) {
  TerminalRun run(dir_.path());
  run.ToMainMenu();
  EXPECT_NE(run.Stty(), run.modes_before()) << "raw mode while it runs";
  run.Send("\x1b");
  EXPECT_EQ(run.WaitEnd(), 0);
  ExpectClean(run);
}

TEST_F(SignalsTest, SignalsThatEndItGiveTheTerminalBack) {
  struct Case {
    const char* what;
    std::string key;  // sent to the terminal; empty: the signal is sent
    int signal;
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", SIGINT}, {"SIGINT", "", SIGINT},       {"SIGTERM", "", SIGTERM},
      {"SIGHUP", "", SIGHUP},     {"Ctrl+\\", "\x1c", SIGQUIT},
  };
  for (const Case& c : cases) {
    TerminalRun run(dir_.path());
    run.ToMainMenu();
    if (c.key.empty()) {
      kill(run.program(), c.signal);
    } else {
      run.Send(c.key);
    }
    EXPECT_EQ(run.WaitEnd(), 128 + c.signal) << c.what;
    ExpectClean(run);
  }
}

TEST_F(SignalsTest, SuspendGivesTheTerminalBackAndContinueTakesItAgain) {
  TerminalRun run(dir_.path());
  run.ToMainMenu();
  const std::string raw = run.Stty();
  for (const std::string& how : {std::string("\x1a"), std::string()}) {
    if (how.empty()) {
      kill(run.program(), SIGTSTP);
    } else {
      run.Send(how);  // Ctrl+Z
    }
    ASSERT_TRUE(run.WaitFor([&] { return ProcessState(run.program()) == 'T'; }))
        << "the program stops";
    EXPECT_EQ(run.Stty(), run.modes_before()) << "the terminal as it was while stopped";
    const std::size_t before = run.output().size();
    kill(run.program(), SIGCONT);
    ASSERT_TRUE(run.WaitFor([&] { return ProcessState(run.program()) != 'T'; }));
    // The whole screen is written again.
    EXPECT_TRUE(run.WaitFor([&] { return run.output().size() > before + 2000; }));
    run.Settle();
    EXPECT_EQ(run.Stty(), raw) << "raw mode again";
  }
  run.Send("\x1b");
  EXPECT_EQ(run.WaitEnd(), 0) << "it still answers its keys";
  ExpectClean(run);
}

TEST_F(SignalsTest, WindowSizeStormsLoseNothing) {
  TerminalRun run(dir_.path());
  run.ToMainMenu();
  constexpr int kSizes[][2] = {{25, 80}, {50, 132}, {20, 60}, {24, 80}, {60, 200}, {1, 1}};
  int sent = 0;
  for (int round = 0; round < 300; ++round) {
    const auto& size = kSizes[round % std::size(kSizes)];
    run.Resize(size[0], size[1]);
    kill(run.program(), SIGWINCH);
    sent += 2;
    if (round % 50 == 0) run.Settle(20);
  }
  run.Resize(25, 80);
  run.Settle();
  EXPECT_NE(ProcessState(run.program()), 0) << "still running after " << sent << " changes";
  run.Send("\x1b");
  EXPECT_EQ(run.WaitEnd(), 0) << "it still answers its keys";
  ExpectClean(run);
}

TEST_F(SignalsTest, AClosedTerminalEndsTheProgram) {
  // With a shell that passes the hangup on, and with one that does not:
  // the program then finds the terminal gone by itself.
  for (bool forward : {true, false}) {
    TerminalRun run(dir_.path(), forward);
    run.ToMainMenu();
    run.CloseTerminal();
    const int status = run.WaitEnd();
    EXPECT_NE(status, -1) << "the program ended; hangup passed on: " << forward;
    EXPECT_NE(status, 0) << "a hangup is no normal end";
    ExpectClean(run, false);
  }
}

}  // namespace
