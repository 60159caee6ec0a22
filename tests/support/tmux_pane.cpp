#include "tests/support/tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace valm_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void CopyDataFiles(const fs::path& to) {
  for (const char* name : kDataFiles) fs::copy_file(fs::path(VALM_RUN_DIR) / name, to / name);
}

void CopyProgramDirectory(const fs::path& to, const fs::path& program) {
  CopyDataFiles(to);
  fs::copy_file(program, to / "VALMOR.EXE");
}

bool TmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds interval) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(interval);
  }
  return done();
}

namespace {

// Runs tmux with these arguments, without a shell in between, so that no
// argument is ever parsed again; its standard output when asked for. The
// server that a new session starts keeps the standard output it is given,
// so a command that starts one gets /dev/null. The locale is fixed, for
// the same screens whatever the caller's, and the caller's own tmux is
// forgotten.
std::string RunTmux(const std::string& socket, const std::vector<std::string>& args, bool output) {
  std::vector<std::string> all = {"tmux", "-f", "/dev/null", "-S", socket};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"LC_ALL=C.UTF-8"};
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("LC_ALL=", 0) != 0 && entry.rfind("TMUX", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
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

}  // namespace

TmuxPane::TmuxPane(const fs::path& dir) : socket_((dir / "tmux.sock").string()) {}

TmuxPane::~TmuxPane() { Tmux({"kill-server"}); }

std::string TmuxPane::Tmux(std::vector<std::string> args, bool output) {
  return RunTmux(socket_, args, output);
}

std::string TmuxPane::Target(int window) const { return "t:" + std::to_string(window); }

bool TmuxPane::Start(const std::string& command, int columns, int rows) {
  Tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(columns), "-y", std::to_string(rows),
        command, ";", "set-option", "-g", "escape-time", "0"});
  return !Tmux({"list-windows", "-t", "t"}, true).empty();
}

void TmuxPane::NewWindow(const std::string& command) {
  Tmux({"new-window", "-d", "-t", "t:", command});
}

void TmuxPane::Keys(const std::string& names, int window) {
  std::vector<std::string> args = {"send-keys", "-t", Target(window)};
  std::istringstream words(names);
  for (std::string name; words >> name;) args.push_back(name);
  Tmux(args);
}

void TmuxPane::Literal(const std::string& text, int window) {
  Tmux({"send-keys", "-t", Target(window), "-l", text});
}

std::string TmuxPane::Screen(int window) {
  return Tmux({"capture-pane", "-p", "-t", Target(window)}, true);
}

std::string TmuxPane::Coloured(int window) {
  return Tmux({"capture-pane", "-e", "-p", "-t", Target(window)}, true);
}

std::string TmuxPane::Row(int row, int window) {
  const std::string screen = Screen(window);
  std::size_t at = 0;
  for (int r = 1; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

bool TmuxPane::WaitFor(const std::string& text, int window, int times) {
  return WaitUntil([&] {
    const std::string screen = Screen(window);
    int found = 0;
    for (std::size_t at = screen.find(text); at != std::string::npos;
         at = screen.find(text, at + 1)) {
      ++found;
    }
    return found >= times;
  });
}

bool TmuxPane::WaitForScreen(const std::string& screen, int window) {
  return WaitUntil([&] { return Screen(window) == screen; });
}

bool TmuxPane::WaitForColoured(const std::string& screen, int window) {
  return WaitUntil([&] { return Coloured(window) == screen; });
}

bool TmuxPane::WaitForRow(int row, const std::string& whole, int window) {
  return WaitUntil([&] { return Row(row, window) == whole; }, 10ms);
}

bool TmuxPane::WaitForRowStart(int row, const std::string& start, int window) {
  return WaitUntil([&] { return Row(row, window).rfind(start, 0) == 0; }, 10ms);
}

// Both sample again after a pause, so that a screen counts as still only
// once it has not changed for that long.
std::string TmuxPane::WaitForChange(const std::string& old, int window) {
  std::string last = Screen(window);
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(60ms);
    std::string now = Screen(window);
    if (now != old && now == last && now.find_first_not_of(" \n") != std::string::npos) {
      return now;
    }
    last = now;
  }
  return last;
}

std::string TmuxPane::SteadyColoured(int window) {
  std::string last = Coloured(window);
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(60ms);
    std::string now = Coloured(window);
    if (now == last) return now;
    last = now;
  }
  return last;
}

}  // namespace valm_test
