// The chart screen, opened with G on the year results screen: the series
// it draws, the marked year and its figure, the scales, the reported
// cases, the help window, and the results screen it gives back.

#include "screens/chart_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/number_fields.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "platform/words.h"
#include "screens/year_results_screen.h"
#include "settings/settings.h"
#include "tests/model_screens_fixture.h"

namespace {

using console::kDown;
using console::kEnd;
using console::kEnter;
using console::kEsc;
using console::kHelp;
using console::kHome;
using console::kLeft;
using console::kPageDown;
using console::kPageUp;
using console::kRight;
using console::kUp;

constexpr int kAxisRow = 20;
constexpr int kFirstBarColumn = 19;
constexpr uint8_t kMarkerGlyph = 0x1E;
constexpr uint8_t kMilestoneGlyph = 0x04;
constexpr uint8_t kReportedColour = 0xC;
constexpr uint8_t kMarkedColour = 0xE;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class ChartScreenTest : public valm_test::ModelScreenTest {
 protected:
  ChartScreenTest() { LoadChartPictures(); }

  void Restart() {
    ModelScreenTest::Restart();
    LoadChartPictures();
  }
  // The chart's pictures as the build made them.
  void LoadChartPictures() {
    settings::SetDefaultResultYear(1993);
    CopyDistributed("VALMOWN.HET");
    ASSERT_TRUE(console::LoadOwnPictures());
  }
  bool RunResults() { return Run(screens::YearResultsScreen); }
  // The results screen with the chart opened on it.
  void OpenChart() { Script().Key('g'); }

  std::string Title() const { return Trimmed(Text(10, 2, 44)); }
  std::string Scale() const { return Trimmed(Text(56, 2, 15)); }
  std::string MarkedYear() const { return Text(10, 22, 4); }
  // The value axis' label on a row, in columns 10 to 17.
  std::string ValueLabel(int row) const { return Trimmed(Text(10, row, 8)); }
  std::string Figure() const { return Trimmed(Text(55, 22, 14)); }
  // The column of the marker under the chart.
  int MarkerColumn() const {
    for (int column = kFirstBarColumn; column <= 69; ++column) {
      if (io_->Char(column, kAxisRow) == kMarkerGlyph) return column;
    }
    return -1;
  }
  // The colour one year's bar shows at a level: half rows counted from
  // the axis up, 0 to 31; a cell holds two years and two levels.
  uint8_t Quarter(int index, int level) const {
    const int column = kFirstBarColumn + index / 2;
    const int row = kAxisRow - 1 - level / 2;
    const uint8_t glyph = io_->Char(column, row);
    const uint8_t attr = Attr(column, row);
    const uint8_t fg = attr & 0x0F;
    const uint8_t bg = attr >> 4;
    const bool left = index % 2 == 0;
    const bool top = level % 2 == 1;
    switch (glyph) {
      case ' ':
        return bg;
      case 0xDB:
        return fg;
      case 0xDD:
        return left ? fg : bg;
      case 0xDE:
        return left ? bg : fg;
      case 0xDC:
        return top ? bg : fg;
      case 0xDF:
        return top ? fg : bg;
      default:
        return 0xFF;
    }
  }
  bool ColumnHas(int index, uint8_t colour) const {
    for (int level = 0; level < 32; ++level) {
      if (Quarter(index, level) == colour) return true;
    }
    return false;
  }
  // How many half rows of a year's bar are filled, from the axis up.
  int BarLevels(int index) const {
    int levels = 0;
    for (int level = 0; level < 32; ++level) {
      const uint8_t c = Quarter(index, level);
      if (c == 0x1) break;
      if (c != 0x6) ++levels;  // the marked year's line above its bar is no bar
    }
    return levels;
  }
  static std::string Formatted(double value) {
    // WriteNumber's text, written into a scratch row and read back.
    std::array<uint8_t, 160> saved{};
    std::copy_n(console::Cell(1, 25), saved.size(), saved.begin());
    console::WriteNumber(value, 1, 25, 14);
    std::string text;
    for (int c = 1; c <= 14; ++c)
      text += static_cast<char>(console::CharAt(static_cast<int16_t>(c), 25));
    std::copy_n(saved.begin(), saved.size(), console::Cell(1, 25));
    return Trimmed(text);
  }
};

TEST_F(ChartScreenTest, OpensOnTheFirstSeriesWithTheResultsScreensYearAndFigure) {
  ASSERT_FALSE(RunResults());
  const std::string results_figure = Trimmed(Text(58, 13, 11));  // new infections, 1993
  Restart();
  OpenChart();
  ASSERT_FALSE(RunResults());
  EXPECT_EQ(Title(), "F1 New infections in the year, people");
  EXPECT_EQ(MarkedYear(), "1993");
  EXPECT_EQ(Figure(), results_figure);
  EXPECT_EQ(MarkerColumn(), kFirstBarColumn + 33 / 2);
  // The year axis: the first and last year, every decade between.
  EXPECT_EQ(Text(17, 21, 54), "1960 1970 1980 1990 2000 2010 2020 2030 2040 2050 2060");
  for (int year = 1960; year <= 2060; year += 10) {
    const int column = kFirstBarColumn + (year - 1960) / 2;
    const uint8_t glyph = io_->Char(column, kAxisRow);
    EXPECT_TRUE(glyph == 0xC1 || glyph == kMilestoneGlyph || glyph == kMarkerGlyph) << year;
  }
  // Drawn over the results frame only: the background beside it stays.
  EXPECT_EQ(Attr(1, 1), valm_test::kBackground);
  EXPECT_EQ(Attr(80, 25), valm_test::kBackground);
  // Bars grow with the epidemic and the marked year is drawn in its colour.
  EXPECT_EQ(BarLevels(0), 0);  // no new infections in 1960
  EXPECT_GT(BarLevels(50), BarLevels(20));
  EXPECT_TRUE(ColumnHas(33, kMarkedColour));
  EXPECT_FALSE(ColumnHas(32, kMarkedColour));
}

TEST_F(ChartScreenTest, TheMarkMovesByYearsAndDecadesAndStopsAtTheEnds) {
  struct Case {
    std::vector<uint8_t> keys;
    int year;
  };
  const std::vector<Case> cases = {
      {{kRight}, 1994},
      {{kRight, kRight, kRight, kLeft}, 1995},
      {{kPageDown}, 2003},
      {{kPageUp, kPageUp}, 1973},
      {{kHome}, 1960},
      {{kHome, kLeft, kPageUp}, 1960},
      {{kEnd}, 2060},
      {{kEnd, kRight, kPageDown}, 2060},
      {{kEnd, kPageUp, kLeft}, 2049},
      {{console::kMouseRight, console::kMouseRight}, 1995},
  };
  for (const Case& c : cases) {
    Restart();
    OpenChart();
    for (uint8_t key : c.keys) Script().Code(key);
    ASSERT_FALSE(RunResults());
    const int index = c.year - 1960;
    EXPECT_EQ(MarkedYear(), std::to_string(c.year));
    EXPECT_EQ(Figure(), Formatted(model::TotalNewInfections[index])) << c.year;
    EXPECT_EQ(MarkerColumn(), kFirstBarColumn + index / 2) << c.year;
    EXPECT_TRUE(ColumnHas(index, kMarkedColour) || ColumnHas(index, 0x6)) << c.year;
    // The results screen still shows its own year underneath.
    EXPECT_EQ(model::ResultYear, 1993);
  }
}

// Enter leaves the results screen exactly as if it had been opened on the
// marked year; a click is Enter.
TEST_F(ChartScreenTest, EnterAndAClickReturnToTheResultsOfTheMarkedYear) {
  settings::SetDefaultResultYear(1996);
  ASSERT_FALSE(RunResults());
  const auto on_1996 = Snapshot();

  for (bool click : {false, true}) {
    Restart();
    OpenChart();
    Script().Code(kRight).Code(kRight).Code(kRight);
    if (click) {
      Script().LeftClick();
    } else {
      Script().Code(kEnter);
    }
    ASSERT_FALSE(RunResults());
    EXPECT_EQ(model::ResultYear, 1996);
    EXPECT_EQ(Text(51, 3, 4), "1996");
    EXPECT_TRUE(Snapshot() == on_1996) << Dump();
  }
  // The results screen goes on from there: PgDn steps on from 1994.
  Restart();
  OpenChart();
  Script().Code(kRight).Code(kEnter).Code(kPageDown);
  ASSERT_FALSE(RunResults());
  EXPECT_EQ(Text(51, 3, 4), "1995");
}

TEST_F(ChartScreenTest, EscapePutsTheResultsScreenBackByteForByte) {
  // Opened after the results screen moved its bar, showed a note and a
  // pop-up was closed: the screen as it stood.
  Script().Code(kPageDown).Code(kUp).Code(kUp);
  ASSERT_FALSE(RunResults());
  const auto before = Snapshot();
  Restart();
  Script().Code(kPageDown).Code(kUp).Code(kUp);
  OpenChart();
  Script().Code(kRight).Code(console::kF3).Key('L').Code(kHelp).Code(kDown).Code(kEnd);
  Script().Code(kEsc);
  ASSERT_FALSE(RunResults());
  EXPECT_TRUE(Snapshot() == before) << Dump();
  EXPECT_EQ(model::ResultYear, 1994);
  // The next key is the results screen's again.
  Restart();
  OpenChart();
  Script().Code(kEsc).Code(kEsc);
  EXPECT_TRUE(Run(screens::YearResultsScreen));
}

// Any keys at all, then Escape: the screen as it was, and while the chart
// is open nothing outside the results frame is touched.
TEST_F(ChartScreenTest, RandomKeysNeverReachBeyondTheFrameAndEscapeUndoesThem) {
  const std::vector<uint8_t> keys = {kUp,
                                     kDown,
                                     kLeft,
                                     kRight,
                                     kPageUp,
                                     kPageDown,
                                     kHome,
                                     kEnd,
                                     console::kF1,
                                     console::kF3,
                                     console::kF5,
                                     console::kF6,
                                     console::kF7,
                                     'L',
                                     'l',
                                     kHelp,
                                     'x',
                                     console::kMouseUp,
                                     console::kMouseDown,
                                     console::kMouseLeft,
                                     console::kMouseRight};
  std::mt19937 random(15);
  ASSERT_FALSE(RunResults());
  const auto results = Snapshot();
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> script;
    for (int k = 0; k < 30; ++k) script.push_back(keys[random() % keys.size()]);
    for (bool close : {false, true}) {
      Restart();
      OpenChart();
      for (uint8_t key : script) Script().Code(key);
      if (close) Script().Code(kHelp).Code('x').Code(kEsc);
      ASSERT_FALSE(RunResults());
      const auto now = Snapshot();
      if (close) {
        EXPECT_TRUE(now == results) << "round " << round << "\n" << Dump();
        continue;
      }
      for (int row = 1; row <= 25; ++row) {
        for (int column : {1, 7, 73, 80}) {
          const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
          EXPECT_EQ(now[at], results[at]) << column << "," << row;
          EXPECT_EQ(now[at + 1], results[at + 1]) << column << "," << row;
        }
      }
    }
  }
}

TEST_F(ChartScreenTest, SeriesAreChosenWithArrowsFunctionKeysAndTheMouse) {
  struct Case {
    std::vector<uint8_t> keys;
    const char* title;
    const model::Series* values;
  };
  const std::vector<Case> cases = {
      {{}, "F1 New infections in the year, people", &model::TotalNewInfections},
      {{kDown}, "F2 People living with HIV, people", &model::TotalInfected},
      {{console::kF3}, "F3 New AIDS cases in the year, people", &model::TotalNewCases},
      {{console::kF4}, "F4 Deaths in the year, people", &model::TotalDeaths},
      {{console::kF5}, "F5 Cost of care in the year, dollars", &model::AnnualCareCost},
      {{console::kF6}, "F6 Population, people", &model::Population},
      {{console::kF6, kDown}, "F6 Population, people", &model::Population},
      {{kUp}, "F1 New infections in the year, people", &model::TotalNewInfections},
      {{console::kF4, kUp, kUp}, "F2 People living with HIV, people", &model::TotalInfected},
      {{console::kMouseDown, console::kMouseDown},
       "F3 New AIDS cases in the year, people",
       &model::TotalNewCases},
      {{console::kF5, console::kMouseUp}, "F4 Deaths in the year, people", &model::TotalDeaths},
  };
  for (const Case& c : cases) {
    Restart();
    OpenChart();
    for (uint8_t key : c.keys) Script().Code(key);
    ASSERT_FALSE(RunResults());
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(MarkedYear(), "1993");
    EXPECT_EQ(Figure(), Formatted((*c.values)[33])) << c.title;
  }
}

TEST_F(ChartScreenTest, TheScaleFitsTheSeriesAndLSwitchesIt) {
  struct Case {
    std::vector<uint8_t> keys;
    const char* scale;
    const char* axis_label;  // at the axis row
    const char* top_label;   // at the top chart row
  };
  const std::vector<Case> cases = {
      {{}, "log scale", "1", "100M"},
      {{'L'}, "linear scale", "0", ""},
      {{'l', 'L'}, "log scale", "1", "100M"},
      {{console::kF6}, "linear scale", "0", "350M"},
      {{console::kF6, 'L'}, "log scale", "100M", "1B"},
      {{'L', console::kF6}, "linear scale", "0", "350M"},  // a new series fits its own scale
  };
  for (const Case& c : cases) {
    Restart();
    OpenChart();
    for (uint8_t key : c.keys) Script().Code(key);
    ASSERT_FALSE(RunResults());
    EXPECT_EQ(Scale(), c.scale);
    EXPECT_EQ(ValueLabel(kAxisRow), c.axis_label) << c.scale;
    if (*c.top_label != '\0') {
      EXPECT_EQ(ValueLabel(4), c.top_label) << Dump();
    }
  }
  // On the logarithmic scale a doubling is an even climb: 1965 to 1970
  // and 1970 to 1975 rise alike.
  Restart();
  OpenChart();
  ASSERT_FALSE(RunResults());
  const int early = BarLevels(10) - BarLevels(5);
  const int later = BarLevels(15) - BarLevels(10);
  EXPECT_GT(early, 0);
  EXPECT_LE(std::abs(early - later), 1);
}

// A bright colour behind a glyph would blink: every bar cell of every
// series, on both scales, with the mark anywhere, uses the half blocks
// with a background of 0 to 7.
// A damaged settings file: scenario 1's CareCostGrowth as 26932.37 gives
// costs of care past 1E99 from 2013 and beyond any double in 2060. The
// chart draws what a scale holds, on either scale, and says what it leaves
// out.
TEST_F(ChartScreenTest, FiguresNoScaleHoldsAreLeftOutAndNamed) {
  const uint8_t damaged[] = {0x8f, 0x62, 0x3b, 0xbe, 0x68, 0x52};
  struct Case {
    std::vector<uint8_t> keys;
    const char* scale;
    const char* note;
  };
  const std::vector<Case> cases = {
      {{console::kF5}, "log scale", "Years with a figure no scale can draw              48"},
      {{console::kF5, 'L'},
       "linear scale",
       "Years with a figure no scale can draw              48"},
      {{console::kF5, kEnd}, "log scale", "No bar: this figure is not a number or too large"},
      {{console::kF5, 'L', kEnd},
       "linear scale",
       "No bar: this figure is not a number or too large"},
  };
  for (const Case& c : cases) {
    Restart();
    std::copy(std::begin(damaged), std::end(damaged), settings::SettingsBlock.begin() + 1640);
    model::CurrentScenario = 1;
    OpenChart();
    for (uint8_t key : c.keys) Script().Code(key);
    ASSERT_FALSE(RunResults());
    EXPECT_EQ(Scale(), c.scale);
    EXPECT_EQ(Trimmed(Text(16, 23, 55)), c.note) << Dump();
    EXPECT_NE(ValueLabel(4), "") << Dump();
    EXPECT_NE(ValueLabel(kAxisRow), "") << Dump();
    // The years a scale holds have their bars.
    EXPECT_GT(BarLevels(52), 0) << Dump();
  }
}

TEST_F(ChartScreenTest, BarsAreHalfBlocksThatNeverBlink) {
  for (uint8_t series = console::kF1; series <= console::kF6; ++series) {
    for (bool toggled : {false, true}) {
      for (uint8_t mark : {kHome, kEnd, kLeft, kPageUp}) {
        Restart();
        OpenChart();
        Script().Code(series).Code(mark);
        if (toggled) Script().Key('L');
        ASSERT_FALSE(RunResults());
        for (int row = 4; row < kAxisRow; ++row) {
          for (int column = kFirstBarColumn; column <= 69; ++column) {
            const uint8_t glyph = io_->Char(column, row);
            EXPECT_TRUE(glyph == ' ' || glyph == 0xDB || glyph == 0xDD || glyph == 0xDE ||
                        glyph == 0xDC || glyph == 0xDF)
                << "F" << series - console::kF1 + 1 << " " << column << "," << row;
            EXPECT_LT(Attr(column, row), 0x80) << column << "," << row;
          }
        }
      }
    }
  }
}

TEST_F(ChartScreenTest, ReportedCasesAreMarkedOnTheNewCasesOnly) {
  OpenChart();
  Script().Code(console::kF3);
  ASSERT_FALSE(RunResults());
  // The standard table: cases in 1969 and from 1981 to 1992.
  std::vector<int> marked;
  for (int index = 0; index <= 100; ++index) {
    if (ColumnHas(index, kReportedColour)) marked.push_back(1960 + index);
  }
  std::vector<int> reported = {1969};
  for (int year = 1981; year <= 1992; ++year) reported.push_back(year);
  EXPECT_EQ(marked, reported);
  EXPECT_EQ(Trimmed(Text(16, 23, 30)), "Cases reported in the year");
  EXPECT_EQ(Trimmed(Text(55, 23, 14)), "0");  // none in 1993

  Restart();
  OpenChart();
  Script().Code(console::kF3).Code(kPageUp);  // 1983: 3,010 reported
  ASSERT_FALSE(RunResults());
  EXPECT_EQ(Trimmed(Text(55, 23, 14)), "3,010");

  for (uint8_t series : {console::kF1, console::kF2, console::kF4}) {
    Restart();
    OpenChart();
    Script().Code(series);
    ASSERT_FALSE(RunResults());
    for (int index = 0; index <= 100; ++index) EXPECT_FALSE(ColumnHas(index, kReportedColour));
  }
}

TEST_F(ChartScreenTest, MilestoneYearsAreMarkedOnTheYearAxis) {
  OpenChart();
  Script().Code(kHome);  // the marker away from the milestones
  ASSERT_FALSE(RunResults());
  for (int index = 1; index <= 100; ++index) {
    const int column = kFirstBarColumn + index / 2;
    const bool milestone = model::YearEvent[index] != 0 ||
                           (index % 2 == 0 ? index < 100 && model::YearEvent[index + 1] != 0
                                           : model::YearEvent[index - 1] != 0);
    if (milestone) {
      EXPECT_EQ(io_->Char(column, kAxisRow), kMilestoneGlyph) << 1960 + index;
    }
  }
  // The marked year of a milestone names it.
  int first = 1;
  while (model::YearEvent[first] == 0) ++first;
  Restart();
  OpenChart();
  Script().Code(kHome);
  for (int i = 0; i < first; ++i) Script().Code(kRight);
  ASSERT_FALSE(RunResults());
  EXPECT_EQ(MarkedYear(), std::to_string(1960 + first));
  // Named as what the model projects, not as what happened.
  EXPECT_EQ(Trimmed(Text(16, 23, 55)).rfind("In the model, ", 0), 0u) << Dump();
  EXPECT_EQ(io_->Char(14, 23), kMilestoneGlyph);
}

// The round units after the labels are the words of the program
// directory's edition, as its help names them.
TEST_F(ChartScreenTest, TheAxisUnitsAreTheEditionsWords) {
  dir_.Write(std::string(platform::kWordsFileName),
             "chart.thousand = \"K\"\nchart.million = \"Mi\"\n");
  platform::LoadWords(dir_.path() / platform::kWordsFileName);
  OpenChart();
  const bool chosen = RunResults();
  platform::LoadWords("");  // the English words again for the tests after this
  ASSERT_FALSE(chosen);
  std::vector<std::string> labels;
  for (int row = 4; row <= kAxisRow; ++row) {
    if (!ValueLabel(row).empty()) labels.push_back(ValueLabel(row));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"100Mi", "10Mi", "1Mi", "100K", "10K", "1K", "100",
                                              "10", "1"}));
}

// Without its pictures (a program directory without VALMOWN.HET) the chart
// does not open: G leaves the results screen as it was.
TEST_F(ChartScreenTest, WithoutItsPicturesTheChartDoesNotOpen) {
  ASSERT_FALSE(RunResults());
  const auto results = Snapshot();
  Restart();
  console::OwnImage.clear();
  OpenChart();
  ASSERT_FALSE(RunResults());
  EXPECT_TRUE(Snapshot() == results) << Dump();
}

TEST_F(ChartScreenTest, HelpSaysWhatTheChartShowsAndAnyKeyOnlyClosesIt) {
  OpenChart();
  Script().Code(kHelp);
  ASSERT_FALSE(RunResults());
  const std::string screen = Dump();
  EXPECT_NE(screen.find("THE CHART"), std::string::npos) << screen;
  EXPECT_NE(screen.find("The projection has no treatment"), std::string::npos) << screen;
  // As the explanations: blue border, the title red, black text on grey,
  // and no other red; centred in the frame of columns 8 to 72.
  int left = 80, right = 1;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 9; column <= 71; ++column) {
      const uint8_t attr = Attr(column, row);
      if ((attr >> 4) != 0x7) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      const bool title = io_->Char(column, row) != 0xCD && row == 5 && attr != 0x71;
      EXPECT_TRUE(attr == 0x70 || attr == 0x71 || (title && attr == 0x74))
          << column << "," << row << " " << int{attr};
    }
  }
  EXPECT_EQ(left - 8, 72 - right);
  EXPECT_EQ(Attr(38, 5), 0x74);  // "THE CHART"

  // Closed by a right click's "?" too; the key that closes it does
  // nothing else, not even Escape.
  for (uint8_t key : {kEsc, kRight, kHelp}) {
    Restart();
    OpenChart();
    Script().RightClick().Code(key);
    ASSERT_FALSE(RunResults());
    EXPECT_EQ(Dump().find("THE CHART"), std::string::npos);
    EXPECT_EQ(Title(), "F1 New infections in the year, people");
    EXPECT_EQ(MarkedYear(), "1993");
  }
}

}  // namespace
