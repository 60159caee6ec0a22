// The pieces the tests that run a program in a real terminal share: a
// scratch directory, a copy of the program directory, and a tmux server
// of the test's own (an empty configuration, escape-time 0, its socket in
// the test's directory) whose panes are driven with send-keys and read
// back with capture-pane.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace valm_test {

// The data files of the program directory, without the program.
inline constexpr const char* kDataFiles[] = {"VALMOR.HET", "VALMOWN.HET", "VALMOR.DTA",
                                             "VALMOR.SCR", "VALMREAD.ME"};

// Copies the data files of the built program directory into `to`.
void CopyDataFiles(const std::filesystem::path& to);
// The same, and `program` beside them as VALMOR.EXE.
void CopyProgramDirectory(const std::filesystem::path& to, const std::filesystem::path& program);

// A steady clock in milliseconds, for deadlines.
inline int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TmuxAvailable();

// Polls `done` every `interval` until it holds or ten seconds have passed.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20));

// A tmux server of its own, so that nothing of the user's is touched, with
// one session whose windows (counted from 0) each run a command.
class TmuxPane {
 public:
  // The server's socket is made in `dir`; the server goes with the object.
  explicit TmuxPane(const std::filesystem::path& dir);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Starts the server with window 0 running `command` (a shell command).
  bool Start(const std::string& command, int columns = 80, int rows = 25);
  void NewWindow(const std::string& command);
  // Any tmux command on this server; its standard output when asked for.
  std::string Tmux(std::vector<std::string> args, bool output = false);
  // The pane of a window, as tmux's -t takes it.
  std::string Target(int window = 0) const;

  // Key names as send-keys takes them ("F2 1987 Enter"), split at spaces.
  void Keys(const std::string& names, int window = 0);
  // Characters as typed, escape sequences included.
  void Literal(const std::string& text, int window = 0);

  // The screen as text, rows ending in a newline, blanks at their ends
  // left out.
  std::string Screen(int window = 0);
  // The screen with its colours, as escape sequences.
  std::string Coloured(int window = 0);
  // One row of the screen, counted from 1.
  std::string Row(int row, int window = 0);

  // Waits until the screen holds the text at least `times` times.
  bool WaitFor(const std::string& text, int window = 0, int times = 1);
  // Waits until the screen is exactly this one.
  bool WaitForScreen(const std::string& screen, int window = 0);
  // Waits until the screen is this one, colours included.
  bool WaitForColoured(const std::string& screen, int window = 0);
  // Waits until the row is exactly `whole`.
  bool WaitForRow(int row, const std::string& whole, int window = 0);
  // Waits until the row begins with `start`.
  bool WaitForRowStart(int row, const std::string& start, int window = 0);
  // Waits until the screen differs from `old`, is not blank and holds
  // still; the screen then, or the last one seen when the time is up.
  std::string WaitForChange(const std::string& old, int window = 0);
  // The coloured screen once it has held still for a moment.
  std::string SteadyColoured(int window = 0);

 private:
  std::string socket_;
};

}  // namespace valm_test
