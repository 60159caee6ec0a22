#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/dos_files.h"

namespace platform::terminal {

namespace {

// Everything a signal handler touches: fixed buffers, no allocation.
struct Session {
  bool active = false;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  termios raw{};
  char enter[512] = {};
  std::size_t enter_length = 0;
  char leave[512] = {};
  std::size_t leave_length = 0;
  int pipe_read = -1;
  int pipe_write = -1;
};
Session session;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

constexpr int kSignalsWeHandle[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,  SIGBUS, SIGFPE,
                                    SIGILL, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};
struct sigaction previous[sizeof(kSignalsWeHandle) / sizeof(int)];
// The handler EnterTty left in force for each signal.
void (*ours[sizeof(kSignalsWeHandle) / sizeof(int)])(int);

void RawWrite(const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(session.out_fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Poke(char why) {
  int saved_errno = errno;
  if (session.pipe_write >= 0) {
    [[maybe_unused]] ssize_t n = write(session.pipe_write, &why, 1);
  }
  errno = saved_errno;
}

// Async-signal-safe: write and tcsetattr only.
void GiveBack() {
  RawWrite(session.leave, session.leave_length);
  tcsetattr(session.in_fd, TCSAFLUSH, &session.saved);
}

// TCSANOW, not TCSAFLUSH: keys typed since the program came back must not
// be thrown away (a SIGCONT can arrive after them).
void TakeAgain() {
  tcsetattr(session.in_fd, TCSANOW, &session.raw);
  RawWrite(session.enter, session.enter_length);
}

void OnDeadlySignal(int sig) {
  if (session.active) GiveBack();
  // A file being written under a temporary name goes with the run.
  RemoveFilesInProgress();
  session.active = false;
  // The handler that was there before (the default, or a sanitizer's crash
  // report) gets the signal next.
  bool restored = false;
  for (std::size_t i = 0; i < sizeof kSignalsWeHandle / sizeof(int); ++i) {
    if (kSignalsWeHandle[i] == sig) restored = sigaction(sig, &previous[i], nullptr) == 0;
  }
  if (!restored) signal(sig, SIG_DFL);
  raise(sig);  // delivered as the handler returns, or at once if not blocked
}

void OnSuspend(int) {
  int saved_errno = errno;
  if (session.active) GiveBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  // Back, or never stopped (an orphaned process group discards SIGTSTP):
  // take the terminal again either way.
  if (session.active) TakeAgain();
  continued = 1;
  Poke('c');
  struct sigaction again {};
  again.sa_handler = OnSuspend;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  if (session.active) TakeAgain();
  continued = 1;
  Poke('c');
}

void OnResize(int) {
  resized = 1;
  Poke('w');
}

void Install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Resized or continued while blocked in poll or read: the call is
  // restarted or returns EINTR, and the self-pipe wakes the wait.
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, old);
}

std::size_t CopyInto(char* buffer, std::size_t size, std::string_view text) {
  std::size_t n = text.size() < size ? text.size() : size;
  std::memcpy(buffer, text.data(), n);
  return n;
}

}  // namespace

bool EnterTty(int in_fd, int out_fd, std::string_view enter, std::string_view leave) {
  if (session.active) return false;
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  session.in_fd = in_fd;
  session.out_fd = out_fd;
  session.saved = saved;
  session.pipe_read = fds[0];
  session.pipe_write = fds[1];
  session.enter_length = CopyInto(session.enter, sizeof session.enter, enter);
  session.leave_length = CopyInto(session.leave, sizeof session.leave, leave);

  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return what is there at once: the waiting is done by poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  session.raw = raw;

  resized = 0;
  continued = 0;
  for (std::size_t i = 0; i < sizeof kSignalsWeHandle / sizeof(int); ++i) {
    int sig = kSignalsWeHandle[i];
    void (*handler)(int) = OnDeadlySignal;
    if (sig == SIGTSTP) handler = OnSuspend;
    if (sig == SIGCONT) handler = OnContinue;
    if (sig == SIGWINCH) handler = OnResize;
    if (sig == SIGPIPE) handler = SIG_IGN;  // a vanished terminal or spooler is an error result
    Install(sig, handler, &previous[i]);
    // A signal ignored when the program started (nohup) stays ignored.
    ours[i] = handler;
    if (handler == OnDeadlySignal && previous[i].sa_handler == SIG_IGN &&
        (previous[i].sa_flags & SA_SIGINFO) == 0) {
      sigaction(sig, &previous[i], nullptr);
      ours[i] = SIG_IGN;
    }
  }
  session.active = true;
  TakeAgain();
  return true;
}

void LeaveTty() {
  if (!session.active) return;
  // Handlers first, so that no signal gives the terminal back twice. A
  // handler someone installed since EnterTty is theirs and stays.
  for (std::size_t i = 0; i < sizeof kSignalsWeHandle / sizeof(int); ++i) {
    struct sigaction current {};
    if (sigaction(kSignalsWeHandle[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == ours[i]) {
      sigaction(kSignalsWeHandle[i], &previous[i], nullptr);
    }
  }
  session.active = false;
  GiveBack();
  close(session.pipe_read);
  close(session.pipe_write);
  session.pipe_read = session.pipe_write = -1;
}

bool TtyActive() { return session.active; }

int SignalPipe() { return session.pipe_read; }

SignalNews TakeSignalNews() {
  char drain[64];
  while (session.pipe_read >= 0 && read(session.pipe_read, drain, sizeof drain) > 0) {
  }
  SignalNews news;
  news.resized = resized != 0;
  news.continued = continued != 0;
  resized = 0;
  continued = 0;
  return news;
}

WindowSize QueryWindowSize(int fd) {
  winsize ws{};
  WindowSize size;
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size.rows = ws.ws_row;
    size.columns = ws.ws_col;
  }
  return size;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform::terminal
