#include "screens/result_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "tests/test_support.h"

namespace {

using namespace model;
using screens::FindResultIndex;
using screens::ShowGroupDetail;
using screens::ShowYearSummary;

class ResultTablesTest : public valm_test::ProgramTest {
 protected:
  ResultTablesTest() {
    SetScenarioDefaults(0, 0);
    FillReportedCases();
    // Dots everywhere show which cells a table writes.
    for (int16_t row = 1; row <= 25; ++row) console::WriteAt(std::string(80, '.'), 1, row);
  }
  // The field that ends in column 68 of row.
  std::string Field(int row, int column) const { return io_->Text(column, row, 69 - column); }
};

TEST_F(ResultTablesTest, SummaryOfTheFirstYear) {
  RunProjection();
  ShowYearSummary(1960);
  EXPECT_EQ(ResultIndex, 0);
  EXPECT_EQ(io_->Text(50, 2, 4), "1960");
  EXPECT_EQ(io_->Text(58, 2, 4), "2060");
  EXPECT_EQ(io_->Text(51, 3, 4), "1960");
  EXPECT_EQ(Field(6, 58), "          0");
  EXPECT_EQ(Field(7, 58), "          0");
  EXPECT_EQ(Field(9, 58), "179,324,175");
  EXPECT_EQ(Field(10, 58), "134,493,131");  // both transmission groups
  for (int row : {11, 12, 13, 16}) EXPECT_EQ(Field(row, 58), "          0") << row;
  EXPECT_EQ(Field(14, 58), "          2");
  EXPECT_EQ(Field(17, 55), "             0");
  EXPECT_EQ(Field(18, 58), "      8,730");
  EXPECT_EQ(Field(19, 51), std::string(17, ' ') + "0");
  EXPECT_EQ(Field(20, 51), std::string(17, ' ') + "0");
  // Rows 4, 5, 8 and 15 and everything outside the fields are not written.
  for (int row : {1, 4, 5, 8, 15, 21, 22, 23, 24, 25}) {
    EXPECT_EQ(io_->Row(row), std::string(80, '.')) << row;
  }
  EXPECT_EQ(io_->Text(1, 9, 57), std::string(57, '.'));
  EXPECT_EQ(io_->Text(69, 9, 12), std::string(12, '.'));
  EXPECT_EQ(io_->Text(54, 2, 4), "....");
}

TEST_F(ResultTablesTest, SummaryShowsTheReportedCasesOfTheYear) {
  RunProjection();
  ShowYearSummary(1993);
  EXPECT_EQ(ResultIndex, 33);
  EXPECT_EQ(io_->Text(51, 3, 4), "1993");
  EXPECT_EQ(Field(6, 58), "          0");
  EXPECT_EQ(Field(7, 58), "    272,333");
  EXPECT_EQ(Field(18, 58), "    150,000");
  ShowYearSummary(1990);
  EXPECT_EQ(Field(6, 58), "     41,008");
  EXPECT_EQ(Field(7, 58), "    141,747");
}

// Distinct values in every series show that each row reads its own one.
TEST_F(ResultTablesTest, EveryFieldShowsItsSeries) {
  RunProjection();
  const int k = 40;
  for (std::size_t n = 0; n < RealSeries.size(); ++n) {
    const_cast<Series*>(RealSeries[n].values)->at(k) = 1000.0 * static_cast<double>(n + 1) + 7;
  }
  ShowGroupDetail(2000);
  EXPECT_EQ(ResultIndex, k);
  EXPECT_EQ(io_->Text(53, 2, 4), "2000");
  struct Row {
    int16_t row;
    const char* shown;
  };
  // Positions in the model's table of series: HighRiskPop 3rd, ... .
  const Row detail[] = {
      {6, "      3,007"},  {7, "      8,007"},  {8, "     12,007"},  {9, "      5,007"},
      {10, "     10,007"}, {11, "     14,007"}, {14, "      7,007"}, {17, "      4,007"},
      {18, "      9,007"}, {19, "     13,007"}, {20, "      6,007"}, {21, "     11,007"},
      {22, "     15,007"}, {24, "      2,007"},
  };
  for (const Row& r : detail) EXPECT_EQ(Field(r.row, 58), r.shown) << r.row;
  for (int row : {3, 4, 5, 12, 13, 15, 16, 23, 25}) {
    EXPECT_EQ(io_->Row(row), std::string(80, '.')) << row;
  }

  ShowYearSummary(2000);
  const Row summary[] = {
      {9, "      1,007"},  {10, "      -1,000"}, {11, "     17,007"}, {12, "     18,007"},
      {13, "     16,007"}, {14, "     19,007"},  {16, "     20,007"},
  };
  for (const Row& r : summary) {
    if (r.row == 10) continue;  // Population - ExcludedPop: 1,007 - 2,007
    EXPECT_EQ(Field(r.row, 58), r.shown) << r.row;
  }
  EXPECT_EQ(Field(10, 58), "     -1,000");
  EXPECT_EQ(Field(17, 55), "        21,007");
  EXPECT_EQ(Field(18, 58), "     22,007");
  EXPECT_EQ(Field(19, 51), "            23,007");
  EXPECT_EQ(Field(20, 51), "            24,007");
}

TEST_F(ResultTablesTest, LargeCostsAreShownInMillions) {
  RunProjection();
  AnnualCareCost[50] = 1377000000000;
  ShowYearSummary(2010);
  EXPECT_EQ(Field(19, 51), "        1,377,000M");
}

TEST_F(ResultTablesTest, EachCallOverwritesThePreviousYear) {
  RunProjection();
  ShowYearSummary(2040);
  ShowYearSummary(1960);
  EXPECT_EQ(Field(16, 58), "          0");
  EXPECT_EQ(Field(20, 51), std::string(17, ' ') + "0");
  ShowGroupDetail(2040);
  ShowGroupDetail(1960);
  EXPECT_EQ(Field(11, 58), "          0");
}

TEST_F(ResultTablesTest, YearsOutsideTheProjectionShowTheNearestEnd) {
  RunProjection();
  ShowYearSummary(1900);
  EXPECT_EQ(ResultIndex, 0);
  EXPECT_EQ(io_->Text(51, 3, 4), "1960");
  ShowGroupDetail(3000);
  EXPECT_EQ(ResultIndex, 100);
  EXPECT_EQ(io_->Text(53, 2, 4), "2060");
}

// With the latest start year the projection runs past the reported-case
// table, whose rows then show 0.
TEST_F(ResultTablesTest, ReportedCasesAfter2060ShowZero) {
  SetScenarioStartYear(0, 1979);
  SetReportedInYear(2060, 5);
  RunProjection();
  ShowYearSummary(2060);
  EXPECT_EQ(Field(6, 58), "          5");
  ShowYearSummary(2070);
  EXPECT_EQ(ResultIndex, 91);
  EXPECT_EQ(io_->Text(58, 2, 4), "2079");
  EXPECT_EQ(Field(6, 58), "          0");
  EXPECT_EQ(Field(7, 58), "          0");
}

}  // namespace
