#include "model/result_tables.h"

#include <cstdio>
#include <string>

#include "console/number_fields.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"

namespace model {

namespace {

void WriteYear(int16_t year, int16_t column, int16_t row) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", static_cast<int>(year));
  console::WriteAt(text, column, row);
}

struct NumberRow {
  int16_t row;
  int16_t column;
  int16_t width;
  const Series* values;
};

constexpr NumberRow kSummaryRows[] = {
    {9, 58, 11, &Population},        {11, 58, 11, &TotalNewCases},
    {12, 58, 11, &TotalLivingCases}, {13, 58, 11, &TotalNewInfections},
    {14, 58, 11, &TotalInfected},    {16, 58, 11, &TotalDeaths},
    {17, 55, 14, &CumulativeDeaths}, {18, 58, 11, &CareCostPerCase},
    {19, 51, 18, &AnnualCareCost},   {20, 51, 18, &CumulativeCareCost},
};

constexpr NumberRow kDetailRows[] = {
    {6, 58, 11, &HighRiskPop},           {7, 58, 11, &HighRiskInfected},
    {8, 58, 11, &HighRiskLivingCases},   {9, 58, 11, &HighRiskNewInfections},
    {10, 58, 11, &HighRiskNewCases},     {11, 58, 11, &HighRiskDeaths},
    {14, 58, 11, &CaseInfections},       {17, 58, 11, &GeneralPop},
    {18, 58, 11, &GeneralInfected},      {19, 58, 11, &GeneralLivingCases},
    {20, 58, 11, &GeneralNewInfections}, {21, 58, 11, &GeneralNewCases},
    {22, 58, 11, &GeneralDeaths},        {24, 58, 11, &ExcludedPop},
};

}  // namespace

int16_t FindResultIndex(int16_t year) {
  int16_t k = 0;
  // A year past either end shows the nearer end instead of reading past
  // the series.
  while (k < kLastIndex && Year[k] < year) ++k;
  ResultIndex = k;
  return k;
}

void ShowYearSummary(int16_t year) {
  const int16_t k = FindResultIndex(year);
  WriteYear(Year[0], 50, 2);
  WriteYear(Year[kLastIndex], 58, 2);
  WriteYear(Year[k], 51, 3);
  const ReportedCaseRecord reported = LoadReportedCases(Year[k]);
  console::WriteNumber(reported.InYear, 58, 6, 11);
  console::WriteNumber(reported.TotalBefore, 58, 7, 11);
  for (const NumberRow& r : kSummaryRows) {
    console::WriteNumber((*r.values)[k], r.column, r.row, r.width);
  }
  console::WriteNumber(Population[k] - ExcludedPop[k], 58, 10, 11);
}

void ShowGroupDetail(int16_t year) {
  const int16_t k = FindResultIndex(year);
  WriteYear(Year[k], 53, 2);
  for (const NumberRow& r : kDetailRows) {
    console::WriteNumber((*r.values)[k], r.column, r.row, r.width);
  }
}

}  // namespace model
