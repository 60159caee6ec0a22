// Bytes the terminal frame writer sends: the first full frame of a menu
// screen, moving a 29-cell highlight bar down one row, and redrawing an
// unchanged screen (which must send nothing). Counted for each colour mode.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/frame_writer.h"

namespace {

using platform::terminal::ColourMode;
using platform::terminal::Frame;
using platform::terminal::TerminalCaps;
using platform::terminal::WriteFrame;

void Text(Frame& f, int row, int column, const std::string& text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int at = ((row - 1) * 80 + column - 1 + static_cast<int>(i)) * 2;
    f.cells[at] = static_cast<uint8_t>(text[i]);
    f.cells[at + 1] = attr;
  }
}

void Paint(Frame& f, int row, int column, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) f.cells[((row - 1) * 80 + column - 1 + i) * 2 + 1] = attr;
}

// A menu screen as the program draws them: a framed window of eleven items
// on a shaded background, a title and a status line, the bar on item `bar`.
Frame Menu(int bar) {
  Frame f;
  for (int r = 1; r <= 25; ++r) Text(f, r, 1, std::string(80, '\xB1'), 0x19);
  Text(f, 1, 1, "  HIV in one population: a projection" + std::string(43, ' '), 0x70);
  Text(f, 25, 1, " F1-F10 choose  " + std::string(64, ' '), 0x70);
  Text(f, 5, 24, "\xC9" + std::string(31, '\xCD') + "\xBB", 0x1F);
  for (int r = 6; r <= 18; ++r) Text(f, r, 24, "\xBA" + std::string(31, ' ') + "\xBA", 0x1F);
  Text(f, 19, 24, "\xC8" + std::string(31, '\xCD') + "\xBC", 0x1F);
  const char* items[] = {"Year by year results",
                         "Population & cases",
                         "Set scenario parameters",
                         "The doubling calculator",
                         "Install on a hard disk",
                         "Copy it for a friend",
                         "Remove from a hard disk",
                         "Notice",
                         "Print read-me file",
                         "Information",
                         "Quit"};
  for (int i = 0; i < 11; ++i) {
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap for a
    // literal + std::string (-Wrestrict, GCC bug 105329).
    std::string item = "F";
    item += std::to_string(i + 1);
    item += "  ";
    item += items[i];
    Text(f, 7 + i, 26, item, 0x1E);
  }
  Paint(f, 7 + bar, 26, 29, 0x4F);
  return f;
}

TerminalCaps Caps(ColourMode mode) {
  TerminalCaps caps;
  caps.colour = mode;
  return caps;
}

void Report(benchmark::State& state, const std::string& bytes) {
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_FirstFullFrame(benchmark::State& state) {
  TerminalCaps caps = Caps(static_cast<ColourMode>(state.range(0)));
  Frame menu = Menu(0);
  std::string bytes;
  for (auto _ : state) {
    bytes = WriteFrame(nullptr, menu, caps);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

void BM_HighlightOneRowDown(benchmark::State& state) {
  TerminalCaps caps = Caps(static_cast<ColourMode>(state.range(0)));
  Frame before = Menu(3);
  Frame after = Menu(4);
  std::string bytes;
  for (auto _ : state) {
    bytes = WriteFrame(&before, after, caps);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

void BM_UnchangedScreen(benchmark::State& state) {
  TerminalCaps caps = Caps(static_cast<ColourMode>(state.range(0)));
  Frame menu = Menu(3);
  std::string bytes;
  for (auto _ : state) {
    bytes = WriteFrame(&menu, menu, caps);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

// Arguments: 0 24-bit colour, 1 256 colours, 2 16 colours, 3 8 colours.
BENCHMARK(BM_FirstFullFrame)->DenseRange(0, 3);
BENCHMARK(BM_HighlightOneRowDown)->DenseRange(0, 3);
BENCHMARK(BM_UnchangedScreen)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
