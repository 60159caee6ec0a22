// A user's session with the model screens in a real terminal: the program
// in tmux, the scenario screen, its interventions, the year results and
// the year detail screen, driven by keys and by mouse reports (SGR mouse
// sequences typed into the pane). The checks read only what the program
// itself writes, or compare the main menu with itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The captured screen as rows of code points, so that a cell is found by
// its column whatever the UTF-8 length of the glyphs before it.
using Screen = std::vector<std::u32string>;

Screen Decode(const std::string& text) {
  Screen rows(1);
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t point = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    rows.back().push_back(point);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return rows;
}

// length cells from (row, column), both counted from 1; ASCII only.
std::string Cells(const Screen& screen, int column, int row, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    char32_t point = U' ';
    if (row - 1 < static_cast<int>(screen.size()) &&
        c - 1 < static_cast<int>(screen[row - 1].size())) {
      point = screen[row - 1][c - 1];
    }
    out.push_back(point < 128 ? static_cast<char>(point) : '#');
  }
  return out;
}

// A mouse report in SGR form typed into the pane: button code, cell,
// press or release.
void Mouse(valm_test::TmuxPane& t, int code, int column, int row, bool release = false) {
  t.Literal("\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
            std::to_string(row) + (release ? "m" : "M"));
}
void MouseMove(valm_test::TmuxPane& t, int column, int row) { Mouse(t, 35, column, row); }
void Click(valm_test::TmuxPane& t, int button, int column, int row) {
  Mouse(t, button, column, row);
  Mouse(t, button, column, row, true);
}

// Waits until the cells read as expected.
bool WaitForCells(valm_test::TmuxPane& t, int column, int row, const std::string& expected) {
  return valm_test::WaitUntil([&] {
    return Cells(Decode(t.Screen()), column, row, static_cast<int>(expected.size())) == expected;
  });
}

class ModelScreensJourney : public valm_test::ProgramJourney {
 protected:
  ModelScreensJourney() : ProgramJourney("valm-model-journey", VALM_PROGRAM, ".") {}

  std::string Command() const {
    return "cd '" + base_.string() + "' && ./VALMOR.EXE; echo VALM-ENDED $?; sleep 60";
  }
};

TEST_F(ModelScreensJourney, ScenarioInterventionsResultsAndDetailWithKeysAndMouse) {
  valm_test::TmuxPane& t = *tmux_;
  std::string menu;
  ASSERT_TRUE(StartAtTheMenu(Command(), menu));

  // The scenario screen: a typed value, limited and shown.
  t.Keys("F3");
  ASSERT_TRUE(WaitForCells(t, 61, 7, "0.010")) << t.Screen();
  t.Keys("F1");
  t.Literal("0,4");
  t.Keys("Enter");
  ASSERT_TRUE(WaitForCells(t, 58, 7, "   0.400")) << t.Screen();

  // The mouse: F1 left the bar on row 7; three movements of two rows each
  // step it three rows down, to row 10, and a left click edits that row.
  // The pauses keep the movements apart, as a hand would.
  for (int row : {7, 9, 11, 13}) {
    MouseMove(t, 40, row);
    std::this_thread::sleep_for(120ms);
  }
  Click(t, 0, 40, 13);
  t.Literal("2.5");
  t.Keys("Enter");
  ASSERT_TRUE(WaitForCells(t, 58, 10, "   2.500")) << t.Screen();

  // Scenario 3 by its letter, with its own values; the results year.
  t.Literal("p3");
  t.Keys("Enter");
  ASSERT_TRUE(WaitForCells(t, 61, 21, "    3")) << t.Screen();
  ASSERT_TRUE(WaitForCells(t, 58, 7, "   0.010")) << t.Screen();
  t.Literal("y1993");
  t.Keys("Enter");
  ASSERT_TRUE(WaitForCells(t, 58, 19, "    1993")) << t.Screen();

  // Its interventions: one line typed into the empty grid, then back.
  const std::string form = t.Screen();
  t.Literal("a");
  ASSERT_TRUE(WaitForCells(t, 34, 24, "0000")) << t.Screen();
  t.Literal("1985");
  t.Keys("Right");
  t.Literal("0500");
  t.Keys("Right");
  t.Literal("1995");
  ASSERT_TRUE(WaitForCells(t, 34, 24, "1985")) << t.Screen();
  ASSERT_TRUE(WaitForCells(t, 47, 24, "0.500")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(form)) << t.Screen();
  t.Literal("a");
  ASSERT_TRUE(WaitForCells(t, 60, 24, "1995")) << t.Screen();  // stored on leaving
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(form)) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(menu)) << t.Screen();

  // The year results of scenario 3: the year steps with PgDn.
  t.Keys("F1");
  ASSERT_TRUE(WaitForCells(t, 50, 2, "1960")) << t.Screen();
  ASSERT_TRUE(WaitForCells(t, 51, 3, "1993")) << t.Screen();
  t.Keys("NPage");
  ASSERT_TRUE(WaitForCells(t, 51, 3, "1994")) << t.Screen();
  t.Literal("x");  // takes down a milestone note, should the year have one

  // PgDn left the next-year button highlighted; the mouse moves right by
  // two buttons to the detail button, and a left click opens it.
  for (int column : {40, 44, 48}) {
    MouseMove(t, column, 21);
    std::this_thread::sleep_for(120ms);
  }
  Click(t, 0, 48, 21);
  ASSERT_TRUE(WaitForCells(t, 53, 2, "1994")) << t.Screen();
  t.Keys("NPage");
  ASSERT_TRUE(WaitForCells(t, 53, 2, "1995")) << t.Screen();
  // A right click opens an explanation; any key closes it.
  const std::string detail = t.Screen();
  Click(t, 2, 48, 21);
  std::string explained = t.WaitForChange(detail);
  EXPECT_NE(explained, detail);
  t.Literal("x");
  ASSERT_TRUE(t.WaitForScreen(detail)) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(WaitForCells(t, 51, 3, "1995")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(menu)) << t.Screen();
  t.Keys("Escape");
  EXPECT_TRUE(t.WaitFor("VALM-ENDED 0")) << t.Screen();
}

// The chart of the year results in a real terminal: opened with g, its
// marked year moved, Enter back on that year, Escape back to the very
// screen it was opened on, colours included.
TEST_F(ModelScreensJourney, TheChartOfTheYearResults) {
  valm_test::TmuxPane& t = *tmux_;
  std::string menu;
  ASSERT_TRUE(StartAtTheMenu(Command(), menu));

  t.Keys("F1");
  ASSERT_TRUE(WaitForCells(t, 51, 3, "1993")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("G chart")) << t.Screen();
  const std::string results = t.Screen();
  const std::string figure_1993 = Cells(Decode(results), 58, 13, 11);  // new infections

  t.Keys("g");
  ASSERT_TRUE(WaitForCells(t, 10, 2, "F1 New infections in the year, people")) << t.Screen();
  ASSERT_TRUE(WaitForCells(t, 17, 21, "1960 1970 1980 1990 2000 2010 2020 2030 2040 2050 2060"))
      << t.Screen();
  ASSERT_TRUE(WaitForCells(t, 10, 22, "1993")) << t.Screen();
  EXPECT_EQ(Cells(Decode(t.Screen()), 58, 22, 11), figure_1993);
  EXPECT_NE(t.Screen().find("\u2502"), std::string::npos);  // the value axis, a box line

  t.Keys("Right");
  ASSERT_TRUE(WaitForCells(t, 10, 22, "1994")) << t.Screen();
  const std::string figure_1994 = Cells(Decode(t.Screen()), 58, 22, 11);
  EXPECT_NE(figure_1994, figure_1993);
  t.Keys("Left");
  t.Keys("Left");
  ASSERT_TRUE(WaitForCells(t, 10, 22, "1992")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(WaitForCells(t, 51, 3, "1992")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("G chart")) << t.Screen();

  // Escape: the results screen exactly as it was, colours and all.
  const std::string before = t.SteadyColoured();
  t.Keys("g");
  ASSERT_TRUE(WaitForCells(t, 10, 22, "1992")) << t.Screen();
  t.Keys("End");
  t.Keys("l");
  ASSERT_TRUE(WaitForCells(t, 10, 22, "2060")) << t.Screen();
  t.Keys("Escape");
  EXPECT_TRUE(t.WaitForColoured(before)) << t.Screen();

  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(menu)) << t.Screen();
  t.Keys("Escape");
  EXPECT_TRUE(t.WaitFor("VALM-ENDED 0")) << t.Screen();
}

}  // namespace
