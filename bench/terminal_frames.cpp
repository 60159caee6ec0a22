// The bytes and the time the terminal frame writer takes for the program's
// real screens: each picture of the README's list (docs/screens/shots.txt),
// run headless, sent whole to a terminal as $TERM describes it (the first
// frame after start-up or a resize), and sent as the change from the
// screen before it in the list, for the terminal VALM_BENCH_TERM names
// (xterm-256color when unset).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/frame_writer.h"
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

void Register() {
  static const std::vector<Screen> screens = RealScreens();
  static const TerminalCaps caps = CapsOfTerm();
  for (std::size_t k = 0; k < screens.size(); ++k) {
    const Frame* before = k == 0 ? nullptr : &screens[k - 1].frame;
    const Frame* now = &screens[k].frame;
    benchmark::RegisterBenchmark(
        ("Whole/" + screens[k].name).c_str(), [now](benchmark::State& state) {
          std::size_t bytes = 0;
          for (auto _ : state) {
            const std::string out = platform::terminal::WriteFrame(nullptr, *now, caps);
            bytes = out.size();
            benchmark::DoNotOptimize(out.data());
          }
          state.counters["bytes"] = static_cast<double>(bytes);
        });
    if (before == nullptr) continue;
    benchmark::RegisterBenchmark(
        ("Change/" + screens[k].name).c_str(), [before, now](benchmark::State& state) {
          std::size_t bytes = 0;
          for (auto _ : state) {
            const std::string out = platform::terminal::WriteFrame(before, *now, caps);
            bytes = out.size();
            benchmark::DoNotOptimize(out.data());
          }
          state.counters["bytes"] = static_cast<double>(bytes);
        });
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
