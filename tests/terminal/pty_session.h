// A program (by default the echo program, tests/terminal/echo_program.cpp)
// on a pseudo-terminal with libvterm on the other side: the test writes what a terminal would
// send and reads back what the terminal shows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/tmux_pane.h"
#include "tests/terminal/vterm_screen.h"

extern char** environ;

namespace terminal_test {

using valm_test::NowMs;

class PtySession {
 public:
  // Starts the program in `directory` with the environment changed
  // by `env` (an empty value removes the variable).
  PtySession(const std::filesystem::path& directory, std::map<std::string, std::string> env,
             int rows = 25, int columns = 80, std::string program = VALM_ECHO_PROGRAM)
      : vt(rows, columns) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry = *e;
      std::size_t eq = entry.find('=');
      if (eq != std::string_view::npos)
        all[std::string(entry.substr(0, eq))] = entry.substr(eq + 1);
    }
    for (auto& [k, v] : env) {
      if (v.empty()) {
        all.erase(k);
      } else {
        all[k] = v;
      }
    }
    std::vector<std::string> strings;
    for (auto& [k, v] : all) strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string dir = directory.string();
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      char* argv[] = {program.data(), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
  }

  ~PtySession() {
    if (pid > 0 && !exited_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  void Send(std::string_view bytes) const {
    [[maybe_unused]] ssize_t n = write(master, bytes.data(), bytes.size());
  }

  // Reads what the program writes until `done` holds or the time is up.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms = 10000) {
    int64_t end = NowMs() + timeout_ms;
    while (!done()) {
      int64_t left = end - NowMs();
      if (left <= 0 || eof_) return done();
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[8192];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        eof_ = true;
        continue;
      }
      output.append(buffer, static_cast<std::size_t>(n));
      vt.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return true;
  }
  // Waits until row (counted from 1) begins with text.
  bool WaitForRow(int row, std::string_view text, int timeout_ms = 10000) {
    return WaitFor([&] { return vt.Row(row - 1).rfind(text, 0) == 0; }, timeout_ms);
  }
  // Reads whatever comes within a short time.
  void Settle(int ms = 100) {
    WaitFor([] { return false; }, ms);
  }

  void Resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    vt.Resize(rows, columns);
    ioctl(master, TIOCSWINSZ, &ws);
  }

  // Waits for the program to end, reading all it writes; the wait status.
  int WaitExit(int timeout_ms = 10000) {
    int64_t end = NowMs() + timeout_ms;
    int status = 0;
    while (true) {
      pid_t got = waitpid(pid, &status, WNOHANG);
      if (got == pid) break;
      if (NowMs() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      WaitFor([] { return false; }, 20);
    }
    exited_ = true;
    WaitFor([] { return false; }, 200);  // the rest of its output
    return status;
  }

  termios Modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
  }

  VtermScreen vt;
  std::string output;
  pid_t pid = -1;
  int master = -1;

 private:
  bool eof_ = false;
  bool exited_ = false;
};

using valm_test::TempDir;

}  // namespace terminal_test
