// The year results screen: its selection and button bar, the years it
// steps through, the milestone notes, the typed year and the way back from
// the year detail screen.

#include "screens/year_results_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/model_screens_fixture.h"

namespace {

using console::kDown;
using console::kEnter;
using console::kEsc;
using console::kHelp;
using console::kLeft;
using console::kPageDown;
using console::kPageUp;
using console::kRight;
using console::kUp;

// The bar, its rows, the buttons, the notes and the explanations, from the
// screen's layout record.
constexpr const console::HighlightBar& kBar = console::kYearResultsBar;
constexpr uint8_t kSelected = kBar.selected;
constexpr uint8_t kUnselected = kBar.unselected;
constexpr std::span<const int16_t> kTableRows = kBar.rows;
constexpr const auto& kButtonEntries = console::kYearResultsButtons;  // buttons 0 to 4
constexpr const auto& kNotes = console::kYearResultsNoteCloseOrder;
constexpr const auto& kExplanations = console::kYearResultsHelp;

class YearResultsTest : public valm_test::ModelScreenTest {
 protected:
  bool RunScreen() { return Run(screens::YearResultsScreen); }

  std::vector<int> HighlightedRows() const {
    return RowsWith(kSelected, kTableRows, kBar.width, kBar.column);
  }
  // The buttons drawn highlighted, by button number.
  std::vector<int> ButtonsShown() const {
    std::vector<int> buttons;
    for (int b = 0; b < 5; ++b) {
      if (Shown(kButtonEntries[b])) buttons.push_back(b);
    }
    return buttons;
  }
  std::vector<int> NotesShown() const { return EntriesShown(kNotes); }
  std::string YearShown() const { return Text(51, 3, 4); }
  // From the bar (leave button) to button b with Left.
  void ToButton(int b) {
    for (int i = 4; i > b; --i) Script().Code(kLeft);
  }
};

TEST_F(YearResultsTest, OpensOnTheLeaveButtonWithTheDefaultYear) {
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(ButtonsShown(), std::vector<int>{4});
  EXPECT_TRUE(HighlightedRows().empty());
  for (int row : kTableRows) EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << row;
  EXPECT_EQ(Text(50, 2, 4), "1960");
  EXPECT_EQ(Text(58, 2, 4), "2060");
  EXPECT_EQ(YearShown(), "1990");
  EXPECT_EQ(model::ResultYear, 1990);
  EXPECT_EQ(Text(58, 7, 11), "    141,747");  // reported before 1990
  EXPECT_TRUE(NotesShown().empty());          // opening shows no note
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
}

TEST_F(YearResultsTest, EnterAtOnceAndEscapeAnywhereLeaveWithTheMenuBack) {
  Script().Code(kEnter);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::YearResultsScreen));

  Restart();
  Script().Code(kUp).Code(kUp).Code(kHelp).Code(kEsc);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::YearResultsScreen));
  EXPECT_FALSE(Shown(console::kYearResultsScreen));

  // A milestone note up when leaving is taken down too.
  Restart();
  settings::SetDefaultResultYear(1989);
  Script().Code(kPageDown).Code(kEsc);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::YearResultsScreen));
}

TEST_F(YearResultsTest, DefaultYearIsBroughtIntoTheProjection) {
  for (auto [stored, shown] : {std::pair{1900, "1960"}, {3000, "2060"}, {1960, "1960"}}) {
    Restart();
    settings::SetDefaultResultYear(static_cast<int16_t>(stored));
    ASSERT_FALSE(RunScreen());
    EXPECT_EQ(YearShown(), shown);
  }
}

TEST_F(YearResultsTest, ButtonBarStopsAtBothEndsWithExactlyOneButtonDrawn) {
  Script().Code(kRight).Code(console::kMouseRight);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(ButtonsShown(), std::vector<int>{4});

  for (int b = 3; b >= 0; --b) {
    Restart();
    ToButton(b);
    ASSERT_FALSE(RunScreen());
    EXPECT_EQ(ButtonsShown(), std::vector<int>{b});
  }
  Restart();
  for (int i = 0; i < 7; ++i) Script().Code(console::kMouseLeft);
  Script().Code(kRight);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(ButtonsShown(), std::vector<int>{1});
}

TEST_F(YearResultsTest, UpLeavesTheBarForTheLastRowAndDownAlwaysLandsOnLeave) {
  ToButton(1);
  Script().Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{20});
  EXPECT_TRUE(ButtonsShown().empty());

  Restart();
  ToButton(1);
  Script().Code(kUp).Code(kUp).Code(kDown).Code(kDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(HighlightedRows().empty());
  EXPECT_EQ(ButtonsShown(), std::vector<int>{4});

  // Down on the bar changes nothing; Left and Right on a table row neither.
  Restart();
  Script().Code(kDown).Code(console::kMouseDown);
  ASSERT_FALSE(RunScreen());
  const auto on_bar = Snapshot();
  Restart();
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), on_bar);

  Restart();
  for (int i = 0; i < 20; ++i) Script().Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{6});
  const auto top = Snapshot();
  Restart();
  for (int i = 0; i < 20; ++i) Script().Code(kUp);
  Script().Code(kUp).Code(console::kMouseUp).Code(kLeft).Code(kRight);
  Script().Code(console::kMouseLeft).Code(console::kMouseRight);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), top);
}

TEST_F(YearResultsTest, MouseStepsThroughTheRowsAndClicksActLikeEnterAndHelp) {
  Script().Code(console::kMouseUp).Code(console::kMouseUp).Code(console::kMouseUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{18});

  Restart();
  Script().Code(console::kMouseUp).Code(console::kMouseUp).RightClick();
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kExplainYearlyCost));

  Restart();
  Script().Code(console::kMouseUp).Code(console::kMouseDown).Code(console::kMouseLeft);
  Script().LeftClick();  // activates button 3: the year detail screen
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kYearDetailScreen));
  EXPECT_EQ(Text(53, 2, 4), "1990");
}

TEST_F(YearResultsTest, EveryRowOpensItsExplanationOnEnterAndHelpUntilTheNextInput) {
  for (int selection = 0; selection <= 12; ++selection) {
    for (uint8_t key : {kEnter, kHelp}) {
      SCOPED_TRACE(selection);
      Restart();
      for (int i = 12; i >= selection; --i) Script().Code(kUp);
      Script().Code(key);
      ASSERT_FALSE(RunScreen());
      for (int e : kExplanations) EXPECT_EQ(Shown(e), e == kExplanations[selection]) << e;
    }
  }
  // A second "?" closes and reopens; a move closes it.
  Restart();
  Script().Code(kUp).Code(kHelp).Code(kHelp);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(Shown(console::kExplainTotalCost));
  Restart();
  Script().Code(kUp).Code(kHelp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_FALSE(Shown(console::kExplainTotalCost));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{19});
  // "?" on the bar opens nothing.
  Restart();
  ASSERT_FALSE(RunScreen());
  const auto on_bar = Snapshot();
  Restart();
  Script().Code(kHelp).RightClick();
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), on_bar);
}

TEST_F(YearResultsTest, PageKeysStepTheYearAndDrawTheirButtonWhereverTheSelectionIs) {
  Script().Code(kUp).Code(kUp).Code(kPageDown).Code(kPageDown).Code(kPageUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1991");
  EXPECT_EQ(ButtonsShown(), std::vector<int>{0});
  EXPECT_EQ(HighlightedRows(), std::vector<int>{19});  // the selection stays

  // The buttons of the bar do the same.
  Restart();
  ToButton(1);
  Script().Code(kEnter).Code(kEnter).Code(kLeft).Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1991");
  EXPECT_EQ(ButtonsShown(), std::vector<int>{0});
}

TEST_F(YearResultsTest, PageKeysStopAtTheEndsOfTheProjection) {
  settings::SetDefaultResultYear(1960);
  Script().Code(kPageUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1960");
  EXPECT_EQ(model::ResultIndex, 0);
  EXPECT_EQ(Text(58, 14, 11), "          2");

  Restart();
  settings::SetDefaultResultYear(2060);
  Script().Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "2060");
  EXPECT_EQ(model::ResultIndex, 100);
}

TEST_F(YearResultsTest, MilestoneNotesComeOnlyWithNextYear) {
  // 1990 is where deaths first pass 53,402 with the standard defaults.
  settings::SetDefaultResultYear(1989);
  Script().Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  ASSERT_EQ(model::YearEvent[30], model::kDeathsPast53402);
  EXPECT_EQ(NotesShown(), std::vector<int>{44});

  // Any next input takes it down.
  Restart();
  settings::SetDefaultResultYear(1989);
  Script().Code(kPageDown).Code('x');
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(NotesShown().empty());

  // Back into 1990 with Previous year, or a typed 1990: no note.
  Restart();
  settings::SetDefaultResultYear(1991);
  Script().Code(kPageUp).Code(kRight).Code(kRight);  // from button 0 to button 2
  Script().Code(kEnter).Type("1990").Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1990");
  EXPECT_TRUE(NotesShown().empty());

  // From 1990 on: the next milestones only in their own years.
  Restart();
  settings::SetDefaultResultYear(1990);
  for (int i = 0; i < 10; ++i) Script().Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(model::ResultYear, 2000);
  EXPECT_EQ(NotesShown(), std::vector<int>{45});
  Restart();
  settings::SetDefaultResultYear(1990);
  for (int i = 0; i < 9; ++i) Script().Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(NotesShown().empty());
}

TEST_F(YearResultsTest, PageDownAtTheLastYearShowsItsNoteAgain) {
  // A slow epidemic whose population first falls in the last year.
  model::ClearIntervention(0, 0, 0);
  model::SetScenarioValue(0, model::kHighRiskRate, 0.5);
  model::SetScenarioValue(0, model::kGeneralRate, 0.3);
  settings::SetDefaultResultYear(2060);
  Script().Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  ASSERT_EQ(model::YearEvent[100], model::kPopulationFalls);
  EXPECT_EQ(YearShown(), "2060");
  EXPECT_EQ(NotesShown(), std::vector<int>{42});

  Restart();
  model::ClearIntervention(0, 0, 0);
  model::SetScenarioValue(0, model::kHighRiskRate, 0.5);
  model::SetScenarioValue(0, model::kGeneralRate, 0.3);
  settings::SetDefaultResultYear(2059);
  Script().Code(kPageDown).Code(kPageDown).Code(kPageDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(NotesShown(), std::vector<int>{42});
}

struct TypedYear {
  const char* typed;
  const char* shown;
};

// Printed values and names that stay the same from build to build.
void PrintTo(const TypedYear& c, std::ostream* os) { *os << "typed \"" << c.typed << "\""; }
std::string TypedYearName(const ::testing::TestParamInfo<TypedYear>& info) {
  return "Typed_" + valm_test::TypedName(info.param.typed);
}

class TypedYearTest : public YearResultsTest, public ::testing::WithParamInterface<TypedYear> {};

TEST_P(TypedYearTest, TypedYearIsReadAndClampedAndTheFieldCleared) {
  ToButton(2);
  Script().Code(kEnter).Type(GetParam().typed).Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), GetParam().shown);
  EXPECT_EQ(Text(36, 23, 4), "    ");
  EXPECT_EQ(ButtonsShown(), std::vector<int>{2});
  EXPECT_TRUE(NotesShown().empty());
  EXPECT_EQ(Script().Shape(), platform::kHiddenCursor);
}

INSTANTIATE_TEST_SUITE_P(Years, TypedYearTest,
                         ::testing::Values(TypedYear{"2000", "2000"}, TypedYear{"1900", "1960"},
                                           TypedYear{"3000", "2060"}, TypedYear{"", "1960"},
                                           TypedYear{"19x8", "1960"},  // letters are not typed
                                           TypedYear{"2,01", "1960"}, TypedYear{"1999.", "1999"},
                                           TypedYear{"20.5", "1960"}),
                         TypedYearName);

TEST_F(YearResultsTest, EscapeInTheYearFieldKeepsTheYearAndTheButton) {
  ToButton(2);
  Script().Code(kEnter).Type("20").Code(kEsc);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1990");
  EXPECT_EQ(ButtonsShown(), std::vector<int>{2});
  EXPECT_EQ(Text(36, 23, 4), "    ");
  // A shorter year typed next is read alone.
  Restart();
  ToButton(2);
  Script().Code(kEnter).Type("1999").Code(kEsc).Code(kEnter).Type("203").Code(kEnter);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1960");
}

TEST_F(YearResultsTest, YearChosenOnTheDetailScreenIsCarriedBack) {
  ToButton(3);
  Script().Code(kEnter).Code(kPageDown).Code(kPageDown).Code(kEsc);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1992");
  EXPECT_EQ(model::ResultYear, 1992);
  EXPECT_EQ(ButtonsShown(), std::vector<int>{3});
  EXPECT_TRUE(HighlightedRows().empty());
  EXPECT_TRUE(NotesShown().empty());  // 1990 passed on the detail screen: no note
  for (int row : kTableRows) EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << row;

  // Leaving after that still gives the menu back whole.
  Restart();
  ToButton(3);
  Script().Code(kEnter).Code(kEsc).Code(kEsc);
  EXPECT_TRUE(LeavesTheScreenAsItWas(screens::YearResultsScreen));
}

TEST_F(YearResultsTest, EachOpeningRunsTheProjectionOfTheCurrentScenario) {
  model::SetScenarioValue(2, model::kCareCostBase, 200000);
  model::CurrentScenario = 2;
  settings::SetDefaultResultYear(1993);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Text(58, 18, 11), "    200,000");
}

TEST_F(YearResultsTest, KeysTheScreenDoesNotUseChangeNothing) {
  Script().Code(kUp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  Restart();
  Script().Code(kUp).Code(kUp);
  const uint8_t unused[] = {
      'x',           'q', '1', console::kBackspace, 9, console::kHome, console::kEnd, console::kF1,
      console::kF10, 184, 0xE1};
  for (uint8_t code : unused) Script().Code(code);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), before) << Dump();
  EXPECT_EQ(model::ResultYear, 1990);
}

TEST_F(YearResultsTest, WorksWithTheDistributedPictures) {
  if (!UseDistributedLibrary()) GTEST_SKIP() << "the screen library has not been built";
  const auto before = Snapshot();
  ToButton(2);
  Script().Code(kEnter).Type("1993").Code(kEnter).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(YearShown(), "1993");
  EXPECT_EQ(Text(58, 7, 11), "    272,333");
  EXPECT_EQ(Text(58, 18, 11), "    150,000");
  EXPECT_EQ(Text(36, 23, 4), "    ");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{20});
  for (int row : kTableRows) {
    if (row != 20) {
      EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << row;
    }
  }
  Restart();
  ASSERT_TRUE(UseDistributedLibrary());
  ToButton(3);
  Script().Code(kEnter).Code(kPageDown).Code(kEsc).Code(kLeft).Code(kLeft).Code(kPageDown);
  Script().Code(kEsc);
  EXPECT_TRUE(RunScreen());
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
