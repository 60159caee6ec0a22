#include "platform/terminal/terminal_platform.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/event_core.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/printer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/tty_session.h"
#include "platform/words.h"

namespace platform {

namespace {

using terminal::Frame;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class TerminalPlatform : public EventCore {
 public:
  TerminalPlatform(int in_fd, int out_fd, const terminal::TerminfoFacts& facts, bool utf8)
      : in_fd_(in_fd),
        out_fd_(out_fd),
        caps_(terminal::MakeCaps(facts, Env("COLORTERM"), utf8)),
        decoder_(utf8, facts.keys),
        utf8_(utf8),
        start_directory_(std::filesystem::current_path()),
        printer_(terminal::ParsePrinterSetting(std::getenv("VALM_PRINTER"), start_directory_)),
        files_(DefaultDriveMap(start_directory_)) {}
  ~TerminalPlatform() override { terminal::LeaveTty(); }

  bool Start(const terminal::TerminfoFacts& facts) {
    if (!terminal::EnterTty(in_fd_, out_fd_, terminal::EnterString(facts),
                            terminal::LeaveString(facts))) {
      return false;
    }
    size_ = terminal::QueryWindowSize(out_fd_);
    return true;
  }

  void PrintChar(uint8_t character) override { job_.Add(static_cast<char>(character)); }
  void EndPrintJob() override {
    if (job_.Empty()) return;
    terminal::DeliverPrintJob(printer_, job_, utf8_);
    job_.Clear();
  }

  DosFiles& Files() override { return files_; }

  [[noreturn]] void Exit(int code) override {
    Present();
    terminal::LeaveTty();
    std::fflush(nullptr);
    std::exit(code);
  }

  [[noreturn]] void RunTimeError(int code, std::string_view what) override {
    Present();
    terminal::LeaveTty();
    const std::string report = RunTimeErrorReport(code, what);
    std::fprintf(stderr, "%s\n", terminal::PrintableJob(report, utf8_).c_str());
    std::fflush(nullptr);
    std::exit(code > 0 && code < 256 ? code : 1);
  }

 private:
  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
  }

  // Shows the screen as the program has left it: the changed cells, or
  // everything after a resize or a return from suspension, or the request
  // for a larger window.
  void Present() override {
    if (!terminal::TtyActive()) return;
    terminal::SignalNews news = terminal::TakeSignalNews();
    if (news.resized || news.continued) {
      size_ = terminal::QueryWindowSize(out_fd_);
      shown_ = Shown::kNothing;
    }
    if (size_.rows < kRows || size_.columns < kColumns) {
      if (shown_ != Shown::kMessage) {
        terminal::WriteAll(out_fd_, terminal::TooSmallMessage(size_.rows, size_.columns, utf8_));
        shown_ = Shown::kMessage;
      }
      return;
    }
    Frame current;
    current.cells = Screen();
    current.cursor_row = CursorRow();
    current.cursor_column = CursorColumn();
    current.cursor_visible = CursorVisible();
    std::string bytes;
    if (shown_ == Shown::kFrame) {
      bytes = terminal::WriteFrame(&last_, current, caps_);
    } else {
      // The terminal may show anything: clear what lies beside the screen.
      bytes = "\x1b[0m\x1b[H\x1b[2J" + terminal::WriteFrame(nullptr, current, caps_);
    }
    if (!bytes.empty()) terminal::WriteAll(out_fd_, bytes);
    last_ = current;
    shown_ = Shown::kFrame;
  }

  // Takes in whatever the terminal has sent, without waiting.
  void Pump() override {
    char buffer[512];
    std::vector<terminal::InputEvent> events;
    while (true) {
      ssize_t n = read(in_fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs(), events);
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    decoder_.Expire(NowMs(), events);
    for (const terminal::InputEvent& e : events) {
      if (e.kind == terminal::InputEvent::kKey) {
        Input().AddKey(e.key);
      } else {
        Input().AddMouse(e.mouse);
      }
    }
  }

  // Sleeps until the terminal sends something, a signal has news, or the
  // decoder's timer runs out.
  void Block() override {
    int timeout = -1;
    if (std::optional<int64_t> deadline = decoder_.Deadline()) {
      timeout = static_cast<int>(std::max<int64_t>(0, *deadline - NowMs()));
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {terminal::SignalPipe(), POLLIN, 0}};
    int ready = poll(fds, 2, timeout);
    // A terminal that has hung up without a SIGHUP reaching us: the
    // program cannot go on without one. A hung-up terminal also reports
    // POLLIN (its reads give end of file), so that must not keep us here.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      terminal::LeaveTty();
      std::exit(1);
    }
  }

  enum class Shown { kNothing, kFrame, kMessage };

  int in_fd_;
  int out_fd_;
  terminal::TerminalCaps caps_;
  terminal::InputDecoder decoder_;
  bool utf8_;
  std::filesystem::path start_directory_;
  terminal::PrinterSetting printer_;
  DosFiles files_;
  Frame last_;
  Shown shown_ = Shown::kNothing;
  terminal::WindowSize size_;
  terminal::PrintJob job_;
};

}  // namespace

std::unique_ptr<Platform> CreateTerminalPlatform() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("VALMOR.EXE: needs a terminal on standard input and output\n", stderr);
    return nullptr;
  }
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal::TerminfoFacts facts = terminal::ReadTerminfo(STDOUT_FILENO);
  auto platform = std::make_unique<TerminalPlatform>(STDIN_FILENO, STDOUT_FILENO, facts, utf8);
  if (!platform->Start(facts)) {
    std::fputs("VALMOR.EXE: cannot set up the terminal\n", stderr);
    return nullptr;
  }
  return platform;
}

}  // namespace platform
