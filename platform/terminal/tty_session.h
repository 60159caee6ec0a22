// The tty session: raw mode on the terminal, the strings that set it up
// and give it back, the window size, and the signals around it.
//
// The terminal is given back as it was (termios restored and the leave
// string sent) on LeaveTty, on SIGINT, SIGTERM, SIGHUP and SIGQUIT, and on
// the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; the
// handlers restore with async-signal-safe calls only and then die of the
// same signal. SIGTSTP gives the terminal back, suspends, and on return
// enters raw mode again and asks for a redraw. SIGWINCH and SIGCONT reach
// the program through a self-pipe that WaitForInput polls with the tty.
//
// The state is process-wide because signal handlers need it: one session
// at a time.
#pragma once

#include <string>
#include <string_view>

namespace platform::terminal {

struct WindowSize {
  int rows = 25;
  int columns = 80;
};

// What happened by signal since the last call.
struct SignalNews {
  bool resized = false;
  bool continued = false;  // back from a suspension: redraw everything
};

// Saves the terminal's modes, enters raw mode (Ctrl+C, Ctrl+Z and Ctrl+Backslash
// still signal), installs the handlers and sends `enter`. `leave` is what
// undoes it. False (with nothing changed) when in_fd is not a terminal.
bool EnterTty(int in_fd, int out_fd, std::string_view enter, std::string_view leave);
// Sends the leave string and restores the modes and the handlers. Safe to
// call twice.
void LeaveTty();
bool TtyActive();

// The read end of the self-pipe, readable when SignalNews has something.
int SignalPipe();
SignalNews TakeSignalNews();

WindowSize QueryWindowSize(int fd);

// Writes all bytes, retrying on interruption; false when the terminal is
// gone.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform::terminal
