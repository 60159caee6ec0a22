// The year detail screen: its wrapping arrows, the mouse that does not
// wrap, the year limits and the explanation pop-ups.

#include "screens/year_detail_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "tests/model_screens_fixture.h"

namespace {

using console::kDown;
using console::kEnter;
using console::kEsc;
using console::kHelp;
using console::kPageDown;
using console::kPageUp;
using console::kUp;

// The bar, its rows and their explanations, from the screen's layout record.
constexpr const console::HighlightBar& kBar = console::kYearDetailBar;
constexpr uint8_t kSelected = kBar.selected;
constexpr uint8_t kUnselected = kBar.unselected;
constexpr const auto& kRows = console::kYearDetailRows;
constexpr const auto& kExplanations = console::kYearDetailHelp;

class YearDetailTest : public valm_test::ModelScreenTest {
 protected:
  // Runs the detail screen for year after a projection, as the year results
  // screen opens it.
  bool RunScreen(int16_t year = 1990) {
    model::RunProjection();
    model::ResultYear = year;
    return Run(screens::YearDetailScreen);
  }
  std::vector<int> HighlightedRows() const {
    return RowsWith(kSelected, kRows, kBar.width, kBar.column);
  }
  std::vector<int> ExplanationsShown() const { return EntriesShown(kExplanations); }
};

TEST_F(YearDetailTest, OpensOnTheLastRowWithTheFiguresOfTheYear) {
  ASSERT_FALSE(RunScreen(1990));
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});
  for (int row : kRows) {
    if (row != 24) {
      EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << row;
    }
  }
  EXPECT_EQ(Text(53, 2, 4), "1990");
  EXPECT_EQ(model::ResultIndex, 30);
  EXPECT_TRUE(ExplanationsShown().empty());
}

TEST_F(YearDetailTest, ArrowsWrapAroundAndTheMouseDoesNot) {
  Script().Code(kDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{6});

  Restart();
  Script().Code(kDown).Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});

  Restart();
  for (int i = 0; i < 13; ++i) Script().Code(kUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{6});

  // The mouse moving down on the last row only re-centres it; moving up on
  // the first row does nothing.
  Restart();
  ASSERT_FALSE(RunScreen());
  const auto last_row = Snapshot();
  Restart();
  Script().Code(console::kMouseDown).Code(console::kMouseDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), last_row);
  EXPECT_EQ(Script().Mouse().y, 4 * 24);

  Restart();
  Script().Code(kDown);
  ASSERT_FALSE(RunScreen());
  const auto first_row = Snapshot();
  Restart();
  Script().Code(kDown).Code(console::kMouseUp);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), first_row);

  Restart();
  Script().Code(console::kMouseUp).Code(console::kMouseUp).Code(console::kMouseDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(HighlightedRows(), std::vector<int>{22});
}

TEST_F(YearDetailTest, PageKeysStepTheYearAndKeepTheRow) {
  Script().Code(kUp).Code(kUp).Code(kPageDown);
  ASSERT_FALSE(RunScreen(1990));
  EXPECT_EQ(model::ResultYear, 1991);
  EXPECT_EQ(Text(53, 2, 4), "1991");
  EXPECT_EQ(model::ResultIndex, 31);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{21});

  Restart();
  Script().Code(kPageUp).Code(kPageUp).Code(kPageUp);
  ASSERT_FALSE(RunScreen(1990));
  EXPECT_EQ(Text(53, 2, 4), "1987");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{24});
}

TEST_F(YearDetailTest, PageKeysChangeNothingAtTheEndsOfTheProjection) {
  for (auto [year, key] : {std::pair<int16_t, uint8_t>{1960, kPageUp}, {2060, kPageDown}}) {
    SCOPED_TRACE(year);
    Restart();
    ASSERT_FALSE(RunScreen(year));
    const auto before = Snapshot();
    Restart();
    Script().Code(key).Code(key);
    ASSERT_FALSE(RunScreen(year));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(model::ResultYear, year);
  }
}

TEST_F(YearDetailTest, ProjectionsStartingLaterStopAtTheirOwnLastYear) {
  model::SetScenarioStartYear(0, 1970);
  Script().Code(kPageDown).Code(kPageDown);
  ASSERT_FALSE(RunScreen(2059));
  EXPECT_EQ(model::ResultYear, 2060);
  Restart();
  model::SetScenarioStartYear(0, 1970);
  Script().Code(kPageUp);
  ASSERT_FALSE(RunScreen(1970));
  EXPECT_EQ(model::ResultYear, 1970);
}

TEST_F(YearDetailTest, EnterAndHelpOpenTheExplanationOfTheRowUntilTheNextInput) {
  for (int index = 0; index < 14; ++index) {
    for (uint8_t key : {kEnter, kHelp}) {
      SCOPED_TRACE(index);
      Restart();
      for (int i = 0; i <= index; ++i) Script().Code(kDown);  // from row 24, wrapping
      Script().Code(key);
      ASSERT_FALSE(RunScreen());
      EXPECT_EQ(ExplanationsShown(), std::vector<int>{kExplanations[index]});
    }
  }
  // Clicks do the same; any next input closes the pop-up.
  Restart();
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  Restart();
  Script().LeftClick().Code('x').RightClick().Code(console::kMouseDown);
  ASSERT_FALSE(RunScreen());
  EXPECT_TRUE(ExplanationsShown().empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(YearDetailTest, EscapeReturnsWithTheScreenStillDrawnAndThePopUpGone) {
  Script().Code(kHelp).Code(kEsc);
  EXPECT_TRUE(RunScreen());
  EXPECT_TRUE(ExplanationsShown().empty());
  EXPECT_EQ(Text(53, 2, 4), "1990");
  EXPECT_EQ(console::LastKey, kEsc);
}

TEST_F(YearDetailTest, KeysTheScreenDoesNotUseChangeNothing) {
  Script().Code(kUp).Code(kUp);
  ASSERT_FALSE(RunScreen());
  const auto before = Snapshot();
  Restart();
  Script().Code(kUp).Code(kUp);
  const uint8_t unused[] = {'x',
                            '1',
                            console::kBackspace,
                            9,
                            console::kHome,
                            console::kEnd,
                            console::kLeft,
                            console::kRight,
                            console::kF1,
                            184,
                            console::kMouseLeft,
                            console::kMouseRight};
  for (uint8_t code : unused) Script().Code(code);
  ASSERT_FALSE(RunScreen());
  EXPECT_EQ(Snapshot(), before) << Dump();
  EXPECT_EQ(model::ResultYear, 1990);
}

TEST_F(YearDetailTest, WorksWithTheDistributedPictures) {
  if (!UseDistributedLibrary()) GTEST_SKIP() << "the screen library has not been built";
  Script().Code(kDown).Code(kPageDown);
  ASSERT_FALSE(RunScreen(1992));
  EXPECT_EQ(Text(53, 2, 4), "1993");
  EXPECT_EQ(HighlightedRows(), std::vector<int>{6});
  for (int row : kRows) {
    if (row != 6) {
      EXPECT_TRUE(RunHas(kUnselected, kBar.width, row, kBar.column)) << row;
    }
  }
}

}  // namespace
