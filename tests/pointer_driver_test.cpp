// The mouse driver of every backend as the program meets it: an absolute
// pointer steers the program's relative reads, so the bar follows the
// pointer and a click runs the item under it. The program's own input code
// (console::ReadInput, MouseMoveTo) runs on the in-memory platform, whose
// scripted events arrive, as in a browser, only once the program has taken
// those before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "platform/headless/headless_platform.h"
#include "shell/main_menu.h"
#include "tests/test_support.h"

namespace {

// The in-memory platform's script, with the pointer placed on cells: its
// script moves the pointer by cells from the middle of the screen.
class PointerScript {
 public:
  explicit PointerScript(platform::HeadlessPlatform& io) : io_(io) {}
  PointerScript& Move(int column, int row) {
    io_.PointerMove(column - column_, row - row_);
    column_ = column;
    row_ = row;
    return *this;
  }
  PointerScript& Click(int column, int row, bool right = false) {
    Move(column, row);
    if (right) {
      io_.RightClick();
    } else {
      io_.LeftClick();
    }
    return *this;
  }
  PointerScript& Press(uint8_t code) {
    io_.Code(code);
    return *this;
  }
  PointerScript& Wheel() {
    io_.WheelDown();
    return *this;
  }

 private:
  platform::HeadlessPlatform& io_;
  int column_ = platform::kColumns / 2 + 1;
  int row_ = platform::kRows / 2 + 1;
};

class PointerDriverTest : public valm_test::ProgramTest {
 protected:
  // A new run: a fresh platform and all the program's state reset.
  PointerScript Fresh() {
    Restart();
    return PointerScript(*io_);
  }

  // A list as the program's screens keep one: items on these rows (and,
  // for a grid, fields starting at these columns), the bar parked on the
  // selected one before each read, moved by the movement codes and, as
  // on the program's screens, held at the ends. Returns what a click or
  // key ran: "row,column", or where it waits when the script ends.
  std::string RunList(const std::vector<int>& rows, const std::vector<int>& columns,
                      std::size_t row = 0, std::size_t column = 0) {
    console::MouseReset();
    for (int reads = 0; reads < 200; ++reads) {
      console::MouseMoveTo(static_cast<int16_t>(columns[column]), static_cast<int16_t>(rows[row]));
      uint8_t code = 0;
      try {
        code = console::ReadInput();
      } catch (const platform::ScriptExhausted&) {
        return "waiting at " + std::to_string(rows[row]) + "," + std::to_string(columns[column]);
      }
      bool up = code == console::kMouseUp || code == console::kUp;
      bool down = code == console::kMouseDown || code == console::kDown;
      if (up && row > 0) --row;
      if (down && row + 1 < rows.size()) ++row;
      if (code == console::kMouseLeft && column > 0) --column;
      if (code == console::kMouseRight && column + 1 < columns.size()) ++column;
      if (code == console::kEnter || code == console::kHelp) {
        return std::to_string(rows[row]) + "," + std::to_string(columns[column]) +
               (code == console::kHelp ? " help" : "");
      }
    }
    return "no end";
  }
};

TEST_F(PointerDriverTest, AClickRunsTheItemUnderThePointerHoweverItIsApproached) {
  const std::vector<int> menu = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::vector<int> two_apart = {6, 8, 10, 12, 14};
  const std::vector<int> menu_column = {40};
  struct Case {
    const char* what;
    const std::vector<int>& rows;
    std::size_t start;
    std::vector<std::pair<int, int>> path;  // pointer cells, the click at the last
    const char* ran;
  };
  const Case cases[] = {
      {"straight up from the last item", menu, 10, {{35, 10}}, "10,40"},
      {"diagonally, with sideways jitter",
       menu,
       10,
       {{60, 19}, {20, 17}, {70, 14}, {33, 11}},
       "11,40"},
      {"down from the first", menu, 0, {{40, 16}}, "16,40"},
      {"below the list: its last item", menu, 3, {{40, 24}}, "20,40"},
      {"above the list: its first item", menu, 8, {{40, 2}}, "10,40"},
      {"on its own row", menu, 4, {{40, 14}}, "14,40"},
      {"rows two apart, on an item", two_apart, 0, {{40, 12}}, "12,40"},
      {"rows two apart, between two, from above", two_apart, 0, {{40, 9}}, "10,40"},
      {"rows two apart, between two, from below", two_apart, 4, {{40, 9}}, "8,40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointerScript script = Fresh();
    for (std::size_t i = 0; i + 1 < c.path.size(); ++i)
      script.Move(c.path[i].first, c.path[i].second);
    script.Click(c.path.back().first, c.path.back().second);
    EXPECT_EQ(RunList(c.rows, menu_column, c.start), c.ran);
  }
}

TEST_F(PointerDriverTest, AGridOfFieldsIsSteeredByColumnsToTheFieldThePointerIsIn) {
  // Three fields a row, starting at columns 34, 47 and 60, as the
  // intervention table has them.
  const std::vector<int> rows = {8, 9, 10, 11, 12};
  const std::vector<int> columns = {34, 47, 60};
  struct Case {
    int column, row;
    const char* ran;
  };
  const Case cases[] = {
      {36, 8, "8,34"}, {47, 12, "12,47"}, {51, 10, "10,47"}, {63, 9, "9,60"}, {75, 11, "11,60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ran);
    Fresh().Click(c.column, c.row);
    EXPECT_EQ(RunList(rows, columns, 4, 0), c.ran);
  }
}

TEST_F(PointerDriverTest, KeysAndTheWheelAreNotUndoneByAPointerAtRest) {
  const std::vector<int> menu = {10, 11, 12, 13, 14};
  // The bar follows the pointer to row 11; three keys then move it to 14
  // and Enter runs it there.
  Fresh()
      .Move(40, 11)
      .Press(console::kDown)
      .Press(console::kDown)
      .Press(console::kDown)
      .Press(console::kEnter);
  EXPECT_EQ(RunList(menu, {40}, 0), "14,40");

  Fresh().Move(40, 11).Wheel().Wheel().Press(console::kEnter);
  EXPECT_EQ(RunList(menu, {40}, 0), "13,40");
}

TEST_F(PointerDriverTest, WithoutAParkThePointerGivesNothingAndARightClickIsHelp) {
  Fresh().Move(10, 3).Move(70, 22).Press('x');
  console::MouseReset();
  EXPECT_EQ(console::ReadInput(), 'x') << "a screen that does not park sees no movement";

  Fresh().Click(40, 12, true);
  EXPECT_EQ(RunList({10, 11, 12, 13}, {40}, 0), "12,40 help");
}

TEST(PointerDriver, AFingerPutDownWhereThePointerWasStillBringsTheBar) {
  platform::VirtualMouse mouse;
  mouse.Report({platform::MouseReport::kMotion, 0, 40, 12});
  mouse.SetPosition(160, 80);  // parked on row 20
  mouse.Report({platform::MouseReport::kMotion, 0, 40, 12});
  EXPECT_FALSE(mouse.Pending()) << "a pointer that did not move";
  mouse.Report({platform::MouseReport::kMotion, platform::MouseReport::kPlaced, 40, 12});
  EXPECT_TRUE(mouse.Pending());
  EXPECT_EQ(mouse.Read().y, 80 - platform::VirtualMouse::kRowStep) << "a step up, toward row 12";
}

TEST_F(PointerDriverTest, AClickWhereTheProgramWaitsForAKeyIsEnter) {
  Fresh().Move(5, 5).Click(30, 12).Press('y');
  EXPECT_EQ(console::ReadKey(), console::kEnter);
  EXPECT_EQ(console::ReadKey(), 'y');
}

// The program itself: past the title with a tap, the notice down with a
// click, then a click on the row of item 0, approached diagonally from the
// bar's place on the last item, runs the year results, not Quit.
TEST_F(PointerDriverTest, TheMainMenuRunsTheItemClicked) {
  for (const char* name : {"VALMOR.HET", "VALMOR.DTA", "VALMOR.SCR", "VALMREAD.ME"}) {
    CopyDistributed(name);
  }
  Fresh().Click(40, 12).Click(60, 22).Move(50, 18).Move(30, 13).Click(35, 10);
  try {
    shell::ProgramMain();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramExit&) {
    FAIL() << "the program ended:\n" << io_->Dump();
  }
  EXPECT_NE(io_->Dump().find("1993"), std::string::npos) << io_->Dump();
}

}  // namespace
