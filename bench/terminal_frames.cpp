// The bytes and the time the terminal frame writer takes for the program's
// real screens: each picture of the README's list (docs/screens/shots.txt),
// run headless, sent whole to a terminal as $TERM describes it (the first
// frame after start-up or a resize), and sent as the change from the
// screen before it in the list, for the terminal VALM_BENCH_TERM names
// (xterm-256color when unset). Beside each, as counter curses_bytes, what
// ncurses sends for the same cells in the same 256 colours: the yardstick
// of a well-kept terminal library.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/terminal_caps.h"
#include "tools/screens/screenshot.h"

namespace {

using platform::terminal::Frame;
using platform::terminal::TerminalCaps;

struct Screen {
  std::string name;
  Frame frame;
};

std::vector<Screen> RealScreens() {
  std::ifstream in(VALM_SOURCE_DIR "/docs/screens/shots.txt");
  std::stringstream text;
  text << in.rdbuf();
  const screen_tools::ShotList list = screen_tools::ParseShotList(text.str());
  std::vector<Screen> screens;
  for (const screen_tools::ShotLine& line : list.shots) {
    const screen_tools::Shot shot = screen_tools::TakeShot(VALM_RUN_DIR, line.keys);
    if (!shot.ok) continue;
    Screen s;
    s.name = line.picture.substr(0, line.picture.size() - 4);
    std::copy(shot.screen.begin(), shot.screen.end(), s.frame.cells.begin());
    s.frame.cursor_visible = shot.cursor.visible;
    s.frame.cursor_row = shot.cursor.row;
    s.frame.cursor_column = shot.cursor.column;
    screens.push_back(s);
  }
  return screens;
}

TerminalCaps CapsOfTerm() {
  const char* term = std::getenv("VALM_BENCH_TERM");
  setenv("TERM", term != nullptr ? term : "xterm-256color", 1);
  const int fd = open("/dev/null", O_RDWR);
  const platform::terminal::TerminfoFacts facts = platform::terminal::ReadTerminfo(fd);
  close(fd);
  return platform::terminal::MakeCaps(facts, "", true);
}

// ncurses drawing frames into a file; the bytes of each refresh counted.
class Curses {
 public:
  Curses() : out_(std::tmpfile()) {
    setlocale(LC_ALL, "C.UTF-8");
    screen_ = newterm(std::getenv("TERM"), out_, stdin);
    set_term(screen_);
    start_color();
    // A pair per attribute's colours, as the frame writer's 256-colour mode
    // sends them.
    for (int attr = 0; attr < 128; ++attr) {
      init_pair(static_cast<short>(attr + 1),
                static_cast<short>(platform::terminal::Nearest256(attr & 15)),
                static_cast<short>(platform::terminal::Nearest256((attr >> 4) & 7)));
    }
    refresh();
    Bytes();
  }
  ~Curses() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
  }
  // The bytes ncurses sends to bring its screen to `frame`.
  long Draw(const Frame& frame) {
    for (int i = 0; i < 2000; ++i) {
      const uint8_t ch = frame.cells[i * 2];
      const uint8_t attr = frame.cells[i * 2 + 1];
      wchar_t text[2] = {static_cast<wchar_t>(platform::Cp437ToUnicode(ch)), 0};
      cchar_t cell;
      setcchar(&cell, text, (attr & 0x80) ? A_BLINK : A_NORMAL,
               static_cast<short>((attr & 0x7F) + 1), nullptr);
      mvadd_wch(i / 80, i % 80, &cell);
    }
    curs_set(frame.cursor_visible ? 1 : 0);
    move(frame.cursor_row, frame.cursor_column);
    refresh();
    return Bytes();
  }
  // Forgets what the terminal shows, as after a resize: the next frame
  // is sent whole.
  void Forget() { clearok(curscr, TRUE); }

 private:
  long Bytes() {
    std::fflush(out_);
    const long now = std::ftell(out_);
    const long sent = now - counted_;
    counted_ = now;
    return sent;
  }
  FILE* out_;
  SCREEN* screen_ = nullptr;
  long counted_ = 0;
};

void Register() {
  static const std::vector<Screen> screens = RealScreens();
  static const TerminalCaps caps = CapsOfTerm();
  // What ncurses sends: each screen whole after a clear, and each as the
  // change from the one before it.
  static std::vector<long> curses_whole, curses_change;
  {
    Curses curses;
    for (const Screen& screen : screens) {
      curses.Forget();
      curses_whole.push_back(curses.Draw(screen.frame));
    }
    curses.Forget();
    for (std::size_t k = 0; k < screens.size(); ++k) {
      const long sent = curses.Draw(screens[k].frame);
      curses_change.push_back(k == 0 ? 0 : sent);
    }
  }
  for (std::size_t k = 0; k < screens.size(); ++k) {
    const Frame* before = k == 0 ? nullptr : &screens[k - 1].frame;
    const Frame* now = &screens[k].frame;
    const auto measure = [now](const Frame* from, double curses_bytes) {
      return [from, now, curses_bytes](benchmark::State& state) {
        std::size_t bytes = 0;
        for (auto _ : state) {
          const std::string out = platform::terminal::WriteFrame(from, *now, caps);
          bytes = out.size();
          benchmark::DoNotOptimize(out.data());
        }
        state.counters["bytes"] = static_cast<double>(bytes);
        state.counters["curses_bytes"] = curses_bytes;
      };
    };
    benchmark::RegisterBenchmark(("Whole/" + screens[k].name).c_str(),
                                 measure(nullptr, static_cast<double>(curses_whole[k])));
    if (before != nullptr) {
      benchmark::RegisterBenchmark(("Change/" + screens[k].name).c_str(),
                                   measure(before, static_cast<double>(curses_change[k])));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
