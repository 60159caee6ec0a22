// The scenario parameter screen and its value column, driven by scripted
// keys and mouse events and read back from the screen cells.

#include "screens/scenario_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/settings_boxes.h"
#include "model/model_data.h"
#include "platform/platform.h"
#include "screens/scenario_form.h"
#include "settings/settings.h"
#include "shell/main_menu.h"
#include "tests/model_screens_fixture.h"

namespace {

using console::kDown;
using console::kEnter;
using console::kEsc;
using console::kF1;
using console::kHelp;
using console::kUp;
using model::CurrentScenario;
using model::ScenarioValue;

// The bar and its rows, from the screen's layout record.
constexpr const console::HighlightBar& kBar = console::kScenarioBar;
constexpr uint8_t kSelected = kBar.selected;
constexpr uint8_t kUnselected = kBar.unselected;
constexpr const auto& kBarRows = console::kScenarioRows;

class ScenarioScreenTest : public valm_test::ModelScreenTest {
 protected:
  // Runs the screen on the script; true when it returned by itself.
  bool RunScreen() { return Run(screens::ScenarioScreen); }

  // The rows whose bar carries the selected colour.
  std::vector<int> HighlightedRows() const {
    return RowsWith(kSelected, kBarRows, kBar.width, kBar.column);
  }
  // Up arrows that move the bar from row 24 (index 16) to index.
  void MoveTo(int index) {
    for (int i = 16; i > index; --i) Script().Code(kUp);
  }
  // Types text into the field that key opens and accepts it.
  void Enter(uint8_t key, const std::string& text) { Script().Code(key).Type(text).Code(kEnter); }
};

TEST_F(ScenarioScreenTest, OpensWithTheValuesOfScenarioZeroAndTheBarOnTheLastRow) {
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});
  for (int row : kBarRows) {
    if (row != 24) {
      EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << "row " << row;
    }
  }
  // Every value position of the column as the form writes it.
  const struct {
    int column, row;
    const char* text;
  } cells[] = {
      {60, 7, " 0.010 "},      {60, 8, " 0.250 "},  {60, 9, " 1.720 "},  {60, 10, " 0.700 "},
      {60, 11, " 0.050 "},     {60, 12, " 8.500 "}, {60, 13, " 1.000 "}, {60, 14, " 1.010 "},
      {56, 15, "   150,000 "}, {60, 16, " 1.090 "}, {60, 19, "  1990 "}, {60, 21, "     0 "},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(Text(c.column, c.row, static_cast<int>(std::string(c.text).size())), c.text)
        << "row " << c.row << "\n"
        << Dump();
  }
  EXPECT_EQ(Attr(61, 7), valm_test::kFormValue);
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
}

TEST_F(ScenarioScreenTest, EscapeAnywhereAndEnterOnTheLastRowLeaveWithTheMenuBack) {
  Script().Code(kEnter);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::ScenarioScreen));

  Restart();
  Script().Code(kUp).Code(kUp).Code(kHelp).Code(kEsc);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::ScenarioScreen));
  EXPECT_FALSE(Shown(console::kScenarioScreen));
  EXPECT_FALSE(Shown(console::kHelpSave));
}

TEST_F(ScenarioScreenTest, ThreeDecimals) {
  EXPECT_EQ(screens::ThreeDecimals(0.01), "0.010");
  EXPECT_EQ(screens::ThreeDecimals(8.5), "8.500");
  EXPECT_EQ(screens::ThreeDecimals(15), "15.000");
  EXPECT_EQ(screens::ThreeDecimals(2.12345), "2.123");
  EXPECT_EQ(screens::ThreeDecimals(1.0096), "1.010");
  EXPECT_EQ(screens::ThreeDecimals(0), "0.000");
}

struct ParameterCase {
  int index;
  const char* typed;
  double stored;
  int column;  // where the shown text starts
  const char* shown;
};

// Printed values and names that stay the same from build to build.
void PrintTo(const ParameterCase& c, std::ostream* os) {
  *os << model::kScenarioFields[static_cast<std::size_t>(c.index)].name << " typed \"" << c.typed
      << "\"";
}
std::string ParameterCaseName(const ::testing::TestParamInfo<ParameterCase>& info) {
  return std::string(model::kScenarioFields[static_cast<std::size_t>(info.param.index)].name) +
         "_" + valm_test::TypedName(info.param.typed);
}

class ParameterEntryTest : public ScenarioScreenTest,
                           public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(ParameterEntryTest, TypedValueIsReadLimitedStoredAndShown) {
  const ParameterCase& c = GetParam();
  const int row = 7 + c.index;
  Enter(static_cast<uint8_t>(kF1 + c.index), c.typed);
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(0, static_cast<int16_t>(c.index)), c.stored, 1e-9);
  EXPECT_EQ(Text(c.column, row, static_cast<int>(std::string(c.shown).size())), c.shown) << Dump();
  EXPECT_EQ(Text(66, row, 1), " ");
  EXPECT_EQ(Text(70, row, 10), std::string(10, ' '));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{row});
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ParameterEntryTest,
    ::testing::Values(
        // The comma is dropped: 4, limited to 0.4.
        ParameterCase{0, "0,4", 0.4, 58, "   0.400"},
        ParameterCase{0, "", 0.005, 58, "   0.005"},       // empty: the lower limit
        ParameterCase{0, "1.2.3", 0.005, 58, "   0.005"},  // not a number
        ParameterCase{1, "", 0, 58, "   0.000"},           // lower limit 0
        ParameterCase{1, "0.9", 0.8, 58, "   0.800"},
        ParameterCase{2, "2.12345", 2.12345, 58, "   2.123"},  // stored as typed
        ParameterCase{3, ".05", 0.1, 58, "   0.100"}, ParameterCase{4, "1", 1, 58, "   1.000"},
        ParameterCase{5, "15", 15, 58, "  15.000"},  // columns 60 to 65
        ParameterCase{5, "99", 15, 58, "  15.000"}, ParameterCase{6, "0.1", 0.5, 58, "   0.500"},
        ParameterCase{7, "1.15", 1.15, 58, "   1.150"},
        ParameterCase{8, "1,500,000", 250000, 57, "  250,000"},
        ParameterCase{8, "12.5", 10000, 57, "   10,000"},  // cut at the stop, raised
        ParameterCase{8, "", 10000, 57, "   10,000"},
        ParameterCase{8, "123,456.9", 123456, 57, "  123,456"},
        ParameterCase{9, "1.25", 1.25, 58, "   1.250"}),
    ParameterCaseName);

TEST_F(ScenarioScreenTest, EscapeInAFieldKeepsTheValueAndClearsTheField) {
  Script().Code(kF1 + 2).Type("4.44").Code(kEsc);
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(0, model::kHighRiskRate), 1.72, 1e-9);
  EXPECT_EQ(Text(58, 9, 8), "   1.720");
  EXPECT_EQ(Text(70, 9, 10), std::string(10, ' '));
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);

  // A shorter entry on the same row then reads only what it typed.
  Restart();
  Script().Code(kF1 + 2).Type("4.44").Code(kEsc).Code(kEnter).Type("2").Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(0, model::kHighRiskRate), 2, 1e-9);
}

TEST_F(ScenarioScreenTest, ValueOfTenOrMoreMovesRightOnTheNextFullRedisplay) {
  Enter(kF1 + 5, "15");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(60, 12, 7), "15.000 ");

  // Another scenario and back: the full redisplay writes from column 61.
  Restart();
  Enter(kF1 + 5, "15");
  Enter('p', "1");
  Enter('p', "0");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(58, 12, 9), "   15.000");

  // An edit down to a value below 10 leaves no digit of the old one.
  Restart();
  Enter(kF1 + 5, "15");
  Enter('p', "1");
  Enter('p', "0");
  Enter(kF1 + 5, "8");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(58, 12, 9), "   8.000 ");
}

struct WholeCase {
  uint8_t key;
  const char* typed;
  int expected;
  const char* shown;  // columns 58 to 65
};

void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << "key " << static_cast<char>(c.key) << " typed \"" << c.typed << "\"";
}
std::string WholeCaseName(const ::testing::TestParamInfo<WholeCase>& info) {
  return std::string(1, static_cast<char>(info.param.key)) + "_" +
         valm_test::TypedName(info.param.typed);
}

class ScenarioNumberTest : public ScenarioScreenTest,
                           public ::testing::WithParamInterface<WholeCase> {};

TEST_P(ScenarioNumberTest, TypedNumberIsCutAndLimited) {
  const WholeCase& c = GetParam();
  MoveTo(0);
  Enter(c.key, c.typed);
  ASSERT_FALSE(RunScreen());
  const bool scenario = c.key == 'p' || c.key == 'P';
  const int row = scenario ? 21 : 19;
  EXPECT_EQ(scenario ? CurrentScenario : settings::DefaultResultYear(), c.expected);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{row});  // moved there from row 7
  EXPECT_EQ(Text(58, row, 8), c.shown);
  EXPECT_EQ(Text(70, row, 10), std::string(10, ' '));
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
}

INSTANTIATE_TEST_SUITE_P(Readers, ScenarioNumberTest,
                         ::testing::Values(WholeCase{'p', "37", 9, "       9"},
                                           WholeCase{'P', "99999", 9, "       9"},
                                           WholeCase{'p', "99999999999", 9, "       9"},
                                           WholeCase{'p', "3.9", 3, "       3"},
                                           WholeCase{'p', "", 0, "       0"},
                                           WholeCase{'p', "1,2", 9, "       9"},
                                           WholeCase{'y', "1900", 1960, "    1960"},
                                           WholeCase{'Y', "3000", 2060, "    2060"},
                                           WholeCase{'y', "1993.8", 1993, "    1993"},
                                           WholeCase{'y', "", 1960, "    1960"}),
                         WholeCaseName);

TEST_F(ScenarioScreenTest, ChosenScenarioShowsItsOwnValues) {
  model::SetScenarioValue(3, model::kHighRiskShare, 0.125);
  model::SetScenarioValue(3, model::kCareCostBase, 99999);
  Enter('p', "3.9");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(CurrentScenario, 3);
  EXPECT_EQ(Text(61, 7, 5), "0.125");
  EXPECT_EQ(Text(57, 15, 9), "   99,999");
  EXPECT_EQ(Text(61, 21, 5), "    3");

  // Escape in the field keeps the scenario but still rewrites the column.
  Restart();
  model::SetScenarioValue(0, model::kHighRiskShare, 0.125);
  Script().Code('p').Type("5").Code(kEsc);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(CurrentScenario, 0);
  EXPECT_EQ(Text(61, 21, 5), "    0");
  EXPECT_EQ(Text(61, 7, 5), "0.125");
}

// Only a damaged settings file holds values outside the limits; they stay
// within the value column instead of running over the fields and labels.
TEST_F(ScenarioScreenTest, StoredValuesOutsideTheLimitsStayInTheValueColumn) {
  Enter('p', "3");
  ASSERT_FALSE(RunScreen());
  const auto plain = Snapshot();

  Restart();
  model::SetScenarioValue(3, model::kHighRiskShare, 1e30);
  model::SetScenarioValue(3, model::kExcludedShare, 1234.5);
  model::SetScenarioValue(3, model::kHighRiskRate, -0.5);
  model::SetScenarioValue(3, model::kGeneralRate, -123456);
  Enter('p', "3");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(57, 7, 10), "  1.00e+30") << Dump();
  EXPECT_EQ(Text(57, 8, 10), "  1234.500");
  EXPECT_EQ(Text(57, 9, 10), "    -0.500");
  EXPECT_EQ(Text(57, 10, 10), " -1.23e+05");
  // Everything but the four values is as with the standard ones.
  const auto damaged = Snapshot();
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    const int row = static_cast<int>(cell / 80) + 1;
    const int column = static_cast<int>(cell % 80) + 1;
    if (row >= 7 && row <= 10 && column >= 57 && column <= 66) continue;
    EXPECT_EQ(damaged[2 * cell], plain[2 * cell]) << "row " << row << " column " << column;
    EXPECT_EQ(damaged[2 * cell + 1], plain[2 * cell + 1]) << "row " << row << " column " << column;
  }
}

TEST_F(ScenarioScreenTest, ResultsYearFollowsTheSpanOfTheProjection) {
  model::SetScenarioStartYear(4, 1970);
  Enter('p', "4");
  Enter('y', "1965");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(settings::DefaultResultYear(), 1970);
  Restart();
  model::SetScenarioStartYear(4, 1970);
  Enter('p', "4");
  Enter('y', "2075");
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(settings::DefaultResultYear(), 2070);
}

TEST_F(ScenarioScreenTest, ResetGivesScenarioOneTheAlternativeDefaultsAndOthersTheStandardOnes) {
  auto change = [] {
    for (int16_t s : std::array<int16_t, 3>{0, 1, 5}) {
      model::SetScenarioValue(s, model::kHighRiskShare, 0.3);
      model::SetScenarioValue(s, model::kExcludedShare, 0.6);
      model::StoreIntervention(s, 1, 2, model::Intervention{1990, 0.5, 1995});
    }
  };
  change();
  Enter('p', "5");
  Script().Code('r');
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(5, model::kHighRiskShare), 0.01, 1e-9);
  EXPECT_NEAR(ScenarioValue(5, model::kExcludedShare), 0.25, 1e-9);
  EXPECT_EQ(model::LoadIntervention(5, 1, 2).FromYear, 0);
  EXPECT_EQ(model::LoadIntervention(5, 0, 0).FromYear, 0);
  EXPECT_EQ(Text(61, 7, 5), "0.010");
  EXPECT_EQ(Text(61, 8, 5), "0.250");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{21});  // the bar stays
  // The other scenarios keep what they had.
  for (int16_t s : std::array<int16_t, 2>{0, 1}) {
    EXPECT_NEAR(ScenarioValue(s, model::kHighRiskShare), 0.3, 1e-9);
    EXPECT_EQ(model::LoadIntervention(s, 1, 2).FromYear, 1990);
  }

  Restart();
  change();
  Enter('p', "1");
  Script().Code('R');
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(1, model::kHighRiskShare), 0.05, 1e-9);
  EXPECT_NEAR(ScenarioValue(1, model::kExcludedShare), 0, 1e-9);
  EXPECT_NEAR(ScenarioValue(1, model::kHighRiskRate), 1.7, 1e-9);
  const model::Intervention first = model::LoadIntervention(1, 0, 0);
  EXPECT_EQ(first.FromYear, 1978);
  EXPECT_NEAR(first.Factor, 0.76, 1e-9);
  EXPECT_EQ(first.ToYear, 1985);
  EXPECT_EQ(model::LoadIntervention(1, 1, 2).FromYear, 0);
  EXPECT_EQ(Text(61, 7, 5), "0.050");
  EXPECT_EQ(Text(61, 8, 5), "0.000");

  // Scenario 0 gets the standard defaults and its own intervention back.
  Restart();
  change();
  Script().Code('r');
  ASSERT_FALSE(RunScreen());
  EXPECT_NEAR(ScenarioValue(0, model::kHighRiskShare), 0.01, 1e-9);
  EXPECT_EQ(model::LoadIntervention(0, 0, 0).FromYear, 1979);
  EXPECT_EQ(model::LoadIntervention(0, 1, 2).FromYear, 0);
}

TEST_F(ScenarioScreenTest, ResetClosesAnOpenHelpFirst) {
  model::SetScenarioValue(0, model::kHighRiskShare, 0.3);
  MoveTo(12);  // row 20
  Script().Code(kHelp).Code('r');
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kHelpReset));
  EXPECT_EQ(Text(61, 7, 5), "0.010");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{20});
}

TEST_F(ScenarioScreenTest, EveryRowOpensItsOwnHelpAndTheLastRowNone) {
  const int16_t help[] = {
      console::kHelpHighRiskShare,  console::kHelpExcludedShare,  console::kHelpHighRiskRate,
      console::kHelpGeneralRate,    console::kHelpCaseRate,       console::kHelpIncubation,
      console::kHelpSurvival,       console::kHelpDelayGrowth,    console::kHelpCareCost,
      console::kHelpCareCostGrowth, console::kHelpInterventions,  console::kHelpResultsYear,
      console::kHelpReset,          console::kHelpScenarioNumber, console::kHelpSave,
      console::kHelpScenarioScreen};
  for (int index = 0; index <= 15; ++index) {
    SCOPED_TRACE(index);
    Restart();
    MoveTo(index);
    Script().Code(kHelp);
    ASSERT_FALSE(RunScreen());
    for (int16_t entry : help) EXPECT_EQ(Shown(entry), entry == help[index]) << entry;
  }
  // Row 24 has no help: "?" and a right click there change nothing.
  Restart();
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  Restart();
  Script().Code(kHelp).RightClick();
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScenarioScreenTest, HelpStaysThroughSaveAndASecondHelpAndGoesWithTheNextMove) {
  Script().Code(kUp).Code(kHelp);  // row 23: a help but no command
  ASSERT_FALSE(RunScreen());
  ASSERT_TRUE(Shown(console::kHelpScenarioScreen));
  const auto with_help = Snapshot();

  Restart();
  Script().Code(kUp).Code(kHelp).Code(kHelp).Code(kEnter).Code('s');
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kHelpScenarioScreen));
  EXPECT_EQ(Snapshot(), with_help);

  Restart();
  Script().Code(kUp).Code(kHelp).Code(kDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kHelpScenarioScreen));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});
}

TEST_F(ScenarioScreenTest, FKeyWithHelpOpenLeavesExactlyTheRowJumpedTo) {
  Script().Code(kUp).Code(kUp).Code(kHelp).Code(kF1 + 9);
  ASSERT_FALSE(RunScreen());  // waits in the field of row 16
  EXPECT_EQ(HighlightedRows(), std::vector<int>{16});
  EXPECT_FALSE(Shown(console::kHelpSave));
  EXPECT_EQ(Script().CursorRow() + 1, 16);
  EXPECT_EQ(Script().CursorColumn() + 1, 70);
  EXPECT_NE(Script().Shape(), platform::kHiddenCursor);

  Restart();
  Script().Code(kUp).Code(kUp).Code(kHelp).Code(kF1 + 9).Code(kEsc);
  Script().Code(kF1).Type("0.02").Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{7});
  EXPECT_NEAR(ScenarioValue(0, model::kHighRiskShare), 0.02, 1e-12);
}

TEST_F(ScenarioScreenTest, BarStopsAtBothEnds) {
  Script().Code(kDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});

  Restart();
  for (int i = 0; i < 20; ++i) Script().Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{7});

  // Up arrow on row 7 closes an open help; the mouse moving up does nothing.
  Restart();
  MoveTo(0);
  Script().Code(kHelp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kHelpHighRiskShare));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{7});

  Restart();
  MoveTo(0);
  Script().Code(kHelp);
  ASSERT_FALSE(RunScreen());
  const auto with_help = Snapshot();
  Restart();
  MoveTo(0);
  Script().Code(kHelp).Code(console::kMouseUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kHelpHighRiskShare));
  EXPECT_EQ(Snapshot(), with_help);
}

TEST_F(ScenarioScreenTest, MouseStepsTheBarAndClicksActOnTheRow) {
  // Up by three rows with the mouse, then a left click on row 21.
  Script().Code(console::kMouseUp).Code(console::kMouseUp).Code(console::kMouseUp).LeftClick();
  Script().Type("7").LeftClick().RightClick();
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(CurrentScenario, 7);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{21});
  EXPECT_TRUE(Shown(console::kHelpScenarioNumber));

  Restart();
  Script().Code(console::kMouseUp).RightClick();
  for (int i = 0; i < 4; ++i) Script().Code(console::kMouseDown);
  Script().LeftClick();
  EXPECT_TRUE(RunScreen());
  EXPECT_FALSE(Shown(console::kHelpScenarioNumber));
  EXPECT_FALSE(Shown(console::kScenarioScreen));
}

TEST_F(ScenarioScreenTest, KeysTheScreenDoesNotUseChangeNothing) {
  MoveTo(13);  // row 21
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  Restart();
  MoveTo(13);
  const uint8_t unused[] = {'x',
                            'Z',
                            'q',
                            '1',
                            ',',
                            console::kBackspace,
                            9,
                            console::kHome,
                            console::kEnd,
                            console::kPageUp,
                            console::kPageDown,
                            console::kLeft,
                            console::kRight,
                            184 /* Shift+F1 */,
                            console::kMouseLeft,
                            console::kMouseRight};
  for (uint8_t code : unused) Script().Code(code);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), before) << Dump();
  EXPECT_EQ(CurrentScenario, 0);
  EXPECT_EQ(console::LastKey, console::kMouseRight);
}

TEST_F(ScenarioScreenTest, InterventionScreenOpensFromTheLetterAndTheRowAndRestoresTheForm) {
  MoveTo(15);  // row 23 with its help up
  Script().Code(kHelp);
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();

  Restart();
  MoveTo(15);
  Script().Code(kHelp).Code('a');
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kInterventionScreen));
  EXPECT_EQ(Text(34, 8, 4), "1979");

  Restart();
  MoveTo(15);
  Script().Code(kHelp).Code('A').Code(kEsc);
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kInterventionScreen));
  EXPECT_TRUE(Shown(console::kHelpScenarioScreen));  // the help stays
  EXPECT_EQ(Snapshot(), before);

  Restart();
  MoveTo(10);  // row 18
  Script().Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kInterventionScreen));
}

TEST_F(ScenarioScreenTest, FailedSaveShowsItsBoxUntilAKeyAndTheScreenGoesOn) {
  platform::DriveMap missing;
  missing.drives['A'] = dir_.path() / "no-such-directory";
  Restart(std::make_unique<platform::HeadlessPlatform>(missing));
  Script().Code(kUp).Code(kHelp);
  ASSERT_FALSE(RunScreen());
  const auto with_help = Snapshot();

  Restart(std::make_unique<platform::HeadlessPlatform>(missing));
  Script().Code(kUp).Code(kHelp).Code('S').Code('k');
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Script().ScriptEmpty());  // the box took the key
  EXPECT_FALSE(Shown(console::kSettingsSaveFailed));
  EXPECT_TRUE(Shown(console::kHelpScenarioScreen));
  EXPECT_EQ(Snapshot(), with_help);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{23});
}

// Saving writes the whole block; after a restart scenario 0 is back at its
// defaults while scenarios 1 to 9 keep what was saved.
TEST_F(ScenarioScreenTest, SavedScenariosSurviveARestartExceptScenarioZero) {
  dir_.Write("VALMOR.HET", valm_test::PlacedLibraryBytes());
  console::SaveSettings();
  // Title, notice, then F3 opens the scenario screen.
  Script().Code(' ').Code(' ').Code(kF1 + 2);
  for (int s = 0; s <= 9; ++s) {
    Enter('p', std::to_string(s));
    Enter(kF1, "0.1" + std::to_string(s));  // HighRiskShare 0.10 ... 0.19
  }
  Enter('y', "2001");
  Script().Code('s').Code(kEsc).Code(kEsc);
  try {
    shell::ProgramMain();
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  for (int16_t s = 0; s <= 9; ++s) {
    EXPECT_NEAR(ScenarioValue(s, model::kHighRiskShare), 0.1 + 0.01 * s, 1e-9);
  }

  Restart();
  Script().Code(' ').Code(' ').Code(kF1 + 2);
  Enter('p', "6");
  try {
    shell::ProgramMain();
  } catch (const platform::ScriptExhausted&) {
  }
  EXPECT_NEAR(ScenarioValue(0, model::kHighRiskShare), 0.01, 1e-9);
  EXPECT_EQ(model::LoadIntervention(0, 0, 0).FromYear, 1979);
  for (int16_t s = 1; s <= 9; ++s) {
    EXPECT_NEAR(ScenarioValue(s, model::kHighRiskShare), 0.1 + 0.01 * s, 1e-9) << s;
  }
  EXPECT_EQ(Text(61, 7, 5), "0.160");
  EXPECT_EQ(Text(61, 19, 5), " 2001");
}

// The distributed pictures leave the value column and the input fields
// blank and give the bar its unselected colour.
TEST_F(ScenarioScreenTest, WorksWithTheDistributedPictures) {
  if (!UseDistributedLibrary()) GTEST_SKIP() << "the screen library has not been built";
  const auto before = Snapshot();
  for (int index = 0; index <= 16; ++index) {
    Script().Code(kUp);
  }
  Script().Code(kF1).Type("0,4").Code(kEnter).Code(kF1 + 8).Type("1,500,000").Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{15});
  for (int row : kBarRows) {
    if (row != 15) {
      EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << "row " << row;
    }
  }
  EXPECT_EQ(Text(57, 7, 10), "    0.400 ");
  EXPECT_EQ(Text(57, 15, 10), "  250,000 ");
  EXPECT_EQ(Text(56, 8, 11), "     0.250 ");
  EXPECT_EQ(Text(56, 19, 11), "      1990 ");
  for (int row : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 21}) {
    EXPECT_EQ(Text(70, row, 10), std::string(10, ' ')) << "row " << row << "\n" << Dump();
  }
  Restart();
  ASSERT_TRUE(UseDistributedLibrary());
  Script().Code(kEsc);
  EXPECT_TRUE(RunScreen());
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
