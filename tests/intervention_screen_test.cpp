// The intervention grid: filled from the table, typed over in place, read
// back and checked when the user leaves.

#include "screens/intervention_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "model/model_data.h"
#include "platform/platform.h"
#include "tests/model_screens_fixture.h"

namespace {

using console::kBackspace;
using console::kDown;
using console::kEnter;
using console::kEsc;
using console::kHelp;
using console::kLeft;
using console::kRight;
using console::kUp;
using model::Intervention;
using model::LoadIntervention;
using model::StoreIntervention;

constexpr int kLastRow = 24;  // line 14, where the cursor starts

class InterventionScreenTest : public valm_test::ModelScreenTest {
 protected:
  bool RunScreen() { return Run(screens::InterventionScreen); }
  // The cursor as (column, row), counted from 1.
  std::pair<int, int> Cursor() const { return {io_->CursorColumn() + 1, io_->CursorRow() + 1}; }
  // The three cells of a screen row as one text.
  std::string Line(int row) const {
    return Text(34, row, 4) + " " + Text(47, row, 5) + " " + Text(60, row, 4);
  }
};

TEST_F(InterventionScreenTest, OpensWithTheTableInTheGridAndTheCursorOnTheLastLine) {
  StoreIntervention(0, 1, 3, Intervention{1990, 1.5, 2000});
  StoreIntervention(0, 2, 4, Intervention{2001, 0.05, 2059});
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Line(8), "1979 0.750 1983");
  for (int row : {9, 10, 11, 12, 14, 15, 16, 18, 20, 21, 22, 23}) {
    EXPECT_EQ(Line(row), "0000 0.000 0000") << row;
  }
  EXPECT_EQ(Line(17), "1990 1.500 2000");
  EXPECT_EQ(Line(24), "2001 0.050 2059");
  EXPECT_EQ(Attr(34, 8), valm_test::kGridCell);
  EXPECT_EQ(Cursor(), std::make_pair(34, kLastRow));
  EXPECT_EQ(Script().Shape(), console::SavedCursorShape);
  EXPECT_NE(Script().Shape(), platform::kHiddenCursor);
}

TEST_F(InterventionScreenTest, EscapeAtOnceKeepsTheTableAndRestoresTheScreen) {
  const model::InterventionTable table = model::LoadInterventionTable(0);
  Script().Code(kEsc);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::InterventionScreen));
  EXPECT_FALSE(Shown(console::kInterventionScreen));
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
  const Intervention first = LoadIntervention(0, 0, 0);
  EXPECT_EQ(first.FromYear, table.Groups[0][0].FromYear);
  EXPECT_NEAR(first.Factor, 0.75, 1e-9);
  EXPECT_EQ(first.ToYear, 1983);
}

struct CheckCase {
  Intervention stored;
  Intervention kept;  // after leaving
};

// Printed values and names that stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.stored.FromYear << " " << c.stored.Factor << " " << c.stored.ToYear;
}
std::string CheckCaseName(const ::testing::TestParamInfo<CheckCase>& info) {
  std::ostringstream factor;
  factor << info.param.stored.Factor;
  return "From" + valm_test::TypedName(std::to_string(info.param.stored.FromYear)) + "_Factor" +
         valm_test::TypedName(factor.str()) + "_To" +
         valm_test::TypedName(std::to_string(info.param.stored.ToYear));
}

class LeavingCheckTest : public InterventionScreenTest,
                         public ::testing::WithParamInterface<CheckCase> {};

TEST_P(LeavingCheckTest, EntriesAreCheckedWhenTheScreenIsLeft) {
  const CheckCase& c = GetParam();
  StoreIntervention(0, 1, 2, c.stored);
  Script().Code(kEsc);
  ASSERT_TRUE(RunScreen());
  const Intervention got = LoadIntervention(0, 1, 2);
  EXPECT_EQ(got.FromYear, c.kept.FromYear);
  EXPECT_NEAR(got.Factor, c.kept.Factor, 1e-9);
  EXPECT_EQ(got.ToYear, c.kept.ToYear);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, LeavingCheckTest,
    ::testing::Values(CheckCase{{1950, 0.5, 1970}, {0, 0, 0}},  // first year too early
                      CheckCase{{1970, 0.5, 1960}, {0, 0, 0}},  // last year too early
                      CheckCase{{1970, 0, 1980}, {0, 0, 0}},    // zero factor
                      CheckCase{{2061, 0.5, 2062}, {0, 0, 0}},
                      CheckCase{{1960, 0.5, 1961}, {1960, 0.5, 1961}},  // the first years pass
                      CheckCase{{2060, 9.999, 2060}, {2060, 9.999, 2060}},
                      CheckCase{{1990, 0.5, 1980}, {1990, 0.5, 1980}},  // later first year passes
                      CheckCase{{1990, 0.12345, 1995}, {1990, 0.123, 1995}},  // re-read
                      CheckCase{{0, 0.5, 1995}, {0, 0, 0}},
                      // Out of what the cells can show: brought into them.
                      CheckCase{{1990, 12.5, 1995}, {1990, 9.999, 1995}},
                      CheckCase{{-1990, 0.5, 1995}, {0, 0, 0}},
                      CheckCase{{1990, -0.5, 1995}, {0, 0, 0}}),
    CheckCaseName);

TEST_F(InterventionScreenTest, DigitsFillAFactorPastItsFullStopAndStopAtTheLastDecimal) {
  // Line 0, column 1: the factor 0.750.
  for (int i = 0; i < 14; ++i) Script().Code(kUp);
  Script().Code(kRight).Type("12");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(47, 8, 5), "1.250");
  EXPECT_EQ(Cursor(), std::make_pair(50, 8));  // on the second decimal

  Restart();
  for (int i = 0; i < 14; ++i) Script().Code(kUp);
  Script().Code(kRight).Type("123456");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(47, 8, 5), "1.236");
  EXPECT_EQ(Cursor(), std::make_pair(51, 8));

  Restart();
  for (int i = 0; i < 14; ++i) Script().Code(kUp);
  Script().Code(kRight).Type("1234").Code(kEsc);
  ASSERT_TRUE(RunScreen());
  EXPECT_NEAR(LoadIntervention(0, 0, 0).Factor, 1.234, 1e-9);
}

struct BackspaceCase {
  const char* keys;  // digits typed, then 'b' for Backspace
  const char* cell;
  int cursor_offset;
};

void PrintTo(const BackspaceCase& c, std::ostream* os) { *os << "keys " << c.keys; }
std::string BackspaceCaseName(const ::testing::TestParamInfo<BackspaceCase>& info) {
  return std::string("Keys_") + info.param.keys;
}

class YearCellTest : public InterventionScreenTest,
                     public ::testing::WithParamInterface<BackspaceCase> {};

// Line 4 (row 12) holds 1983 in its last-year cell after the setup.
TEST_P(YearCellTest, TypingAndBackspaceInAYearCell) {
  const BackspaceCase& c = GetParam();
  StoreIntervention(0, 0, 4, Intervention{1979, 0.75, 1983});
  for (int i = 0; i < 10; ++i) Script().Code(kUp);
  Script().Code(kRight).Code(kRight);
  for (const char* k = c.keys; *k != '\0'; ++k) {
    Script().Code(*k == 'b' ? kBackspace : static_cast<uint8_t>(*k));
  }
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(60, 12, 4), c.cell);
  EXPECT_EQ(Cursor(), std::make_pair(60 + c.cursor_offset, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YearCellTest,
    ::testing::Values(BackspaceCase{"198", "1983", 3}, BackspaceCase{"198b", "1980", 2},
                      BackspaceCase{"198bb", "1900", 1}, BackspaceCase{"198bbb", "1000", 0},
                      BackspaceCase{"198bbbb", "1000", 0}, BackspaceCase{"b", "1983", 0},
                      BackspaceCase{"20000", "2000", 3}, BackspaceCase{"2050b7", "2070", 3}),
    BackspaceCaseName);

class FactorCellTest : public InterventionScreenTest,
                       public ::testing::WithParamInterface<BackspaceCase> {};

TEST_P(FactorCellTest, TypingAndBackspaceInAFactorCell) {
  const BackspaceCase& c = GetParam();
  for (int i = 0; i < 14; ++i) Script().Code(kUp);
  Script().Code(kRight);
  for (const char* k = c.keys; *k != '\0'; ++k) {
    Script().Code(*k == 'b' ? kBackspace : static_cast<uint8_t>(*k));
  }
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(47, 8, 5), c.cell);
  EXPECT_EQ(Cursor(), std::make_pair(47 + c.cursor_offset, 8));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactorCellTest,
    ::testing::Values(BackspaceCase{"b", "0.750", 0}, BackspaceCase{"1", "1.750", 2},
                      BackspaceCase{"1b", "1.050", 0},  // back over the stop
                      BackspaceCase{"1234b", "1.230", 3}, BackspaceCase{"1234bb", "1.200", 2},
                      BackspaceCase{"1234bbb", "1.000", 0}, BackspaceCase{"1234bbbb", "1.000", 0},
                      BackspaceCase{"1234bbb9", "9.000", 2}),
    BackspaceCaseName);

TEST_F(InterventionScreenTest, MovesStopAtTheEdgesAndStartAtTheFirstCharacter) {
  // Into the factor cell, two digits, then Right and Left: offset 0 again.
  Script().Code(kRight).Type("12").Code(kRight).Code(kLeft);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Cursor(), std::make_pair(47, kLastRow));

  Restart();
  Script().Code(kDown).Code(kLeft);  // already on the last line and column 0
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Cursor(), std::make_pair(34, kLastRow));

  Restart();
  Script().Code(kRight).Code(kRight).Code(kRight).Type("1");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(60, kLastRow, 4), "1000");
  EXPECT_EQ(Cursor(), std::make_pair(61, kLastRow));

  // Up on line 0 keeps the cell, goes back to its first character and
  // closes an open help.
  Restart();
  for (int i = 0; i < 20; ++i) Script().Code(kUp);
  Script().Type("19").Code(kHelp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Cursor(), std::make_pair(34, 8));
  EXPECT_FALSE(Shown(console::kHelpInterventionGrid));
  EXPECT_FALSE(Shown(console::kHelpInterventionsHighRisk));
  EXPECT_EQ(Text(34, 8, 4), "1979");

  // The separator rows are skipped: line 5 is row 14, line 10 row 20.
  Restart();
  for (int i = 0; i < 4; ++i) Script().Code(kUp);
  Script().Type("2");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(34, 20, 4), "2000");
}

TEST_F(InterventionScreenTest, MouseMovesTheCursorLikeTheArrows) {
  Script().Code(console::kMouseUp).Code(console::kMouseRight).Code(console::kMouseRight);
  Script().Code(console::kMouseLeft).Type("3");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(47, 23, 5), "3.000");
  EXPECT_EQ(Cursor(), std::make_pair(49, 23));

  Restart();
  Script().Code(console::kMouseUp).Code(console::kMouseDown).Code(console::kMouseDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Cursor(), std::make_pair(34, kLastRow));
}

TEST_F(InterventionScreenTest, HelpShowsTheGeneralAndTheGroupHelpUntilTheNextInput) {
  const struct {
    int ups;
    int16_t group_help;
  } cases[] = {{14, console::kHelpInterventionsHighRisk}, {10, console::kHelpInterventionsHighRisk},
               {9, console::kHelpInterventionsGeneral},   {5, console::kHelpInterventionsGeneral},
               {4, console::kHelpInterventionsCases},     {0, console::kHelpInterventionsCases}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ups);
    Restart();
    for (int i = 0; i < c.ups; ++i) Script().Code(kUp);
    Script().Code(kHelp);
    ASSERT_FALSE(RunScreen());
    EXPECT_TRUE(Shown(console::kHelpInterventionGrid));
    for (int e : {68, 69, 70}) EXPECT_EQ(Shown(e), e == c.group_help) << e;
  }

  // The next input of any kind takes both down, and is then acted on.
  Restart();
  Script().RightClick().Code('5');
  ASSERT_FALSE(RunScreen());
  for (int e : {68, 69, 70, 71}) EXPECT_FALSE(Shown(e)) << e;
  EXPECT_EQ(Text(34, kLastRow, 4), "5000");
}

TEST_F(InterventionScreenTest, TheCursorHidesWhileTheHelpsLieOverTheGrid) {
  Script().Code(kHelp);
  ASSERT_FALSE(RunScreen());
  ASSERT_TRUE(Shown(console::kHelpInterventionGrid));
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);

  // The key that takes the helps down brings the cursor back to its cell.
  Restart();
  Script().Code(kHelp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kHelpInterventionGrid));
  EXPECT_EQ(Script().Shape(), console::SavedCursorShape);
  EXPECT_EQ(Cursor(), std::make_pair(34, kLastRow - 1));
}

TEST_F(InterventionScreenTest, EnterClicksAndUnusedKeysChangeNothing) {
  Script().Code(kUp).Code(kRight);
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  const auto cursor = Cursor();
  Restart();
  Script().Code(kUp).Code(kRight);
  const uint8_t unused[] = {kEnter,
                            'a',
                            'x',
                            '.',
                            ',',
                            '-',
                            '+',
                            console::kF1,
                            console::kF10,
                            console::kHome,
                            console::kEnd,
                            console::kPageUp,
                            console::kPageDown,
                            184,
                            9,
                            0xE1};
  for (uint8_t code : unused) Script().Code(code);
  Script().LeftClick();
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), before) << Dump();
  EXPECT_EQ(Cursor(), cursor);
}

TEST_F(InterventionScreenTest, TypedLinesAreStoredOnLeavingAndInvalidOnesCleared) {
  // Line 14 (group 2, entry 4): 1985, 0.500, 1990 typed from empty cells.
  Script().Type("1985").Code(kRight).Type("0500").Code(kRight).Type("1990");
  // Line 13: only a first year: cleared (zero factor, zero last year).
  Script().Code(kUp).Code(kLeft).Code(kLeft).Type("1985");
  // Line 0: the factor typed to 0.000 clears the default intervention.
  for (int i = 0; i < 13; ++i) Script().Code(kUp);
  Script().Code(kRight).Type("0000");
  Script().Code(kEsc);
  ASSERT_TRUE(RunScreen());
  const Intervention typed = LoadIntervention(0, 2, 4);
  EXPECT_EQ(typed.FromYear, 1985);
  EXPECT_NEAR(typed.Factor, 0.5, 1e-9);
  EXPECT_EQ(typed.ToYear, 1990);
  EXPECT_EQ(LoadIntervention(0, 2, 3).FromYear, 0);
  const Intervention cleared = LoadIntervention(0, 0, 0);
  EXPECT_EQ(cleared.FromYear, 0);
  EXPECT_EQ(cleared.Factor, 0);
  EXPECT_EQ(cleared.ToYear, 0);
  EXPECT_EQ(console::LastKey, kEsc);
}

TEST_F(InterventionScreenTest, WorksOnTheCurrentScenarioOnly) {
  model::CurrentScenario = 4;
  StoreIntervention(4, 1, 0, Intervention{1980, 0.9, 1985});
  for (int i = 0; i < 9; ++i) Script().Code(kUp);  // line 5: group 1, entry 0
  Script().Code(kRight).Type("8").Code(kEsc);
  ASSERT_TRUE(RunScreen());
  EXPECT_NEAR(LoadIntervention(4, 1, 0).Factor, 8.9, 1e-9);
  EXPECT_EQ(LoadIntervention(0, 0, 0).FromYear, 1979);
  EXPECT_EQ(LoadIntervention(0, 1, 0).FromYear, 0);
}

TEST_F(InterventionScreenTest, WorksWithTheDistributedPictures) {
  if (!UseDistributedLibrary()) GTEST_SKIP() << "the screen library has not been built";
  const auto before = Snapshot();
  Script().Type("1985").Code(kRight).Type("05").Code(kRight).Type("1990");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Line(8), "1979 0.750 1983");
  EXPECT_EQ(Line(23), "0000 0.000 0000");
  EXPECT_EQ(Line(24), "1985 0.500 1990");
  Restart();
  ASSERT_TRUE(UseDistributedLibrary());
  Script().Type("1985").Code(kRight).Type("05").Code(kRight).Type("1990").Code(kHelp).Code(kEsc);
  EXPECT_TRUE(RunScreen());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(LoadIntervention(0, 2, 4).ToYear, 1990);
}

}  // namespace
