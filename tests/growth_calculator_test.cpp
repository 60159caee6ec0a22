// The growth calculator of repeated doubling, driven headless.
#include "screens/growth_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace {

using console::kEnter;
using console::kEsc;

TEST(GrowthFormat, RoundsGroupsAndCapsAtOneHundredBillion) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "             0"},
      {0.2, "             0"},
      {1023, "         1,023"},
      {999, "           999"},
      {1048575, "     1,048,575"},
      {1073741823, " 1,073,741,823"},
      {68719476735.0, "68,719,476,735"},
      {99999999999.0, "99,999,999,999"},
      {54975581388.6, "54,975,581,389"},
      {137438953471.0, "> 100 BILLION "},
      {1e11, "> 100 BILLION "},
      {99999999999.7, "> 100 BILLION "},
      {std::numeric_limits<double>::infinity(), "> 100 BILLION "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screens::FormatGrowthResult(c.value), c.text) << c.value;
  }
}

class GrowthCalculatorTest : public valm_test::ProgramTest {
 protected:
  GrowthCalculatorTest() {
    valm_test::InstallPlacedLibrary();
    // Something recognisable under the growth calculator, to see it come back.
    for (std::size_t i = 0; i < io_->Screen().size(); i += 2) {
      io_->Screen()[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
      io_->Screen()[i + 1] = 0x07;
    }
    before_ = io_->Screen();
  }

  void Numbers(const std::vector<std::string>& typed) {
    for (const std::string& number : typed) io_->Type(number).Code(kEnter);
  }
  // Year line `line`, counted from 1, in the calculator's columns.
  static const console::CellRun& Line(const std::array<console::CellRun, 10>& column, int line) {
    return column[static_cast<std::size_t>(line - 1)];
  }
  std::string Text(const console::CellRun& run) {
    return io_->Text(run.first, run.row, run.Width());
  }
  std::string Result(int line) { return Text(Line(console::kGrowthCalculatorResults, line)); }
  std::string FinalValue() { return Text(console::kFinalValueRun[0]); }

  std::array<uint8_t, platform::kScreenBytes> before_{};
};

TEST_F(GrowthCalculatorTest, YearsUpTo1992AndYearsThatDoNotConvertCloseAtOnce) {
  for (const char* year : {"1992", "", "19.3", "1,99", "0"}) {
    io_->Type(year).Code(kEnter);
    screens::GrowthCalculator();
    EXPECT_TRUE(io_->ScriptEmpty()) << year;
    EXPECT_EQ(io_->Screen(), before_) << year;
  }
}

TEST_F(GrowthCalculatorTest, Year1993ListsTheTenYearsBefore) {
  io_->Type("1993").Code(kEnter);
  RunUntilInputEnds(screens::GrowthCalculator);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(Text(Line(console::kGrowthCalculatorLabels, i)), std::to_string(1982 + i)) << i;
  }
  // The prompt of the first line, blinking light cyan on brown.
  EXPECT_EQ(io_->Text(21, 9, 31), " <--enter number then <return> ");
  for (int column = 21; column <= 51; ++column) EXPECT_EQ(io_->Attr(column, 9), 0xEB);
  EXPECT_EQ(io_->CursorRow() + 1, 9);
  EXPECT_EQ(io_->CursorColumn() + 1, 16);
}

TEST_F(GrowthCalculatorTest, AcceptedNumberPutsBackWhatWasUnderThePrompt) {
  io_->Type("2000").Code(kEnter).Type("3").Code(kEnter);
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(io_->Text(21, 9, 31), std::string(31, ' ')) << io_->Dump();
  EXPECT_EQ(io_->Attr(21, 9), 0x17);
  EXPECT_EQ(io_->Text(21, 10, 31), " <--enter number then <return> ");
}

// Year line 5 is row 13, whose prompt covers the year field.
TEST_F(GrowthCalculatorTest, YearComesBackWhenThePromptOverItGoes) {
  io_->Type("1995").Code(kEnter);
  Numbers({"1", "2", "3", "4"});
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(io_->Text(21, 13, 31), " <--enter number then <return> ");

  io_->Type("1995").Code(kEnter);
  Numbers({"1", "2", "3", "4", "5"});
  RunUntilInputEnds(screens::GrowthCalculator);
  const console::CellRun year = console::kGrowthCalculatorYear[0];
  EXPECT_EQ(Text(year), "1995") << io_->Dump();
  EXPECT_EQ(io_->Attr(year.first, year.row), 0x17);
  EXPECT_EQ(Text(Line(console::kGrowthCalculatorNumbers, 5)), "5   ");
}

struct DoublingCase {
  const char* name;
  std::vector<std::string> numbers;
  std::vector<std::string> results;  // the first lines of the table
  std::string final_value;
};

class GrowthCalculatorCases : public GrowthCalculatorTest,
                              public ::testing::WithParamInterface<DoublingCase> {};

TEST_P(GrowthCalculatorCases, ShowsTwoToTheRunningTotalMinusOne) {
  const DoublingCase& c = GetParam();
  io_->Type("1995").Code(kEnter);
  Numbers(c.numbers);
  RunUntilInputEnds(screens::GrowthCalculator);
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    EXPECT_EQ(Result(static_cast<int>(i) + 1), c.results[i]) << "line " << i + 1;
  }
  EXPECT_EQ(FinalValue(), c.final_value);
  EXPECT_EQ(io_->Text(2, 22, 3), valm_test::EntryMark(console::kGrowthCalculatorFinalValue));
}

const std::vector<std::string> kTenZeros(10, "0");

INSTANTIATE_TEST_SUITE_P(
    Totals, GrowthCalculatorCases,
    ::testing::Values(DoublingCase{"AllZero", kTenZeros,
                                   std::vector<std::string>(10, "             0"),
                                   "             0"},
                      DoublingCase{"OneThenZeros",
                                   {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                                   std::vector<std::string>(10, "             1"),
                                   "             0"},
                      DoublingCase{"TensToThirty",
                                   {"10", "10", "10", "0", "0", "0", "0", "0", "0", "0"},
                                   {"         1,023", "     1,048,575", " 1,073,741,823"},
                                   "   214,748,365"},
                      DoublingCase{"ThirtySix",
                                   {"0", "0", "0", "0", "0", "0", "0", "0", "0", "36"},
                                   {"             0"},
                                   "13,743,895,347"},
                      DoublingCase{"ThirtySixFits",
                                   {"36", "0", "0", "0", "0", "0", "0", "0", "0", "1"},
                                   {"68,719,476,735", "68,719,476,735"},
                                   "27,487,790,694"},
                      DoublingCase{"ThirtySeven",
                                   {"37", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                                   {"> 100 BILLION "},
                                   "27,487,790,694"},
                      DoublingCase{"ThirtyEight",
                                   {"30", "0", "0", "0", "0", "0", "0", "0", "0", "8"},
                                   {" 1,073,741,823"},
                                   "54,975,581,389"},
                      DoublingCase{"FractionsAndCommasCountTheirLeadingDigits",
                                   {"1.5", "1,5", ".9", ",9", "", "0", "0", "0", "0", "0"},
                                   {"             1", "             3", "             3",
                                    "             3", "             3"},
                                   "             1"},
                      DoublingCase{"TooLargeToCompute",
                                   {"9999", "9999", "9999", "9999", "9999", "9999", "9999", "9999",
                                    "9999", "9999"},
                                   {"> 100 BILLION "},
                                   "> 100 BILLION "}),
    [](const ::testing::TestParamInfo<DoublingCase>& param) { return param.param.name; });

TEST_F(GrowthCalculatorTest, TotalOfThirtyEightShowsTheCapAndTheFinalValueStillANumber) {
  io_->Type("1995").Code(kEnter);
  Numbers({"38", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(Result(10), "> 100 BILLION ");
  EXPECT_EQ(FinalValue(), "54,975,581,389");
}

TEST_F(GrowthCalculatorTest, EscapeInANumberFieldClosesAndRemovesThePrompt) {
  io_->Type("1995").Code(kEnter);
  Numbers({"1", "2"});
  io_->Type("3").Code(kEsc);
  screens::GrowthCalculator();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Screen(), before_);
}

TEST_F(GrowthCalculatorTest, EscapeInTheYearFieldCloses) {
  io_->Type("19").Code(kEsc);
  screens::GrowthCalculator();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Screen(), before_);
}

TEST_F(GrowthCalculatorTest, QuestionMarkBeforeTheResultsIsNotTyped) {
  io_->Type("1995").Code(kEnter).Type("?4?").Code(kEnter);
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(Text(Line(console::kGrowthCalculatorNumbers, 1)), "4   ");
  EXPECT_EQ(console::ScreenShown[console::kHelpGrowthCalculatorPage], 0);
}

TEST_F(GrowthCalculatorTest, HelpAfterTheResultsShowsTheHelpPage) {
  io_->Type("1995").Code(kEnter);
  Numbers(kTenZeros);
  io_->Code(console::kHelp);
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(io_->Text(1, 1, 3), valm_test::EntryMark(console::kHelpGrowthCalculatorPage));
}

TEST_F(GrowthCalculatorTest, EscapeOnTheHelpPageOnlyTakesItDown) {
  io_->Type("1995").Code(kEnter);
  Numbers(kTenZeros);
  io_->Code(console::kHelp).Code(kEsc);
  RunUntilInputEnds(screens::GrowthCalculator);
  EXPECT_EQ(io_->Text(1, 1, 3), valm_test::EntryMark(console::kGrowthCalculator));
  EXPECT_EQ(FinalValue(), "             0");
}

TEST_F(GrowthCalculatorTest, EscapeAfterTheResultsPutsTheScreenBack) {
  io_->Type("1995").Code(kEnter);
  Numbers(kTenZeros);
  io_->Code(console::kHelp).Code(kEsc).Type("x").Code(kEsc);
  screens::GrowthCalculator();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Screen(), before_);
}

}  // namespace
