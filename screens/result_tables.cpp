#include "screens/result_tables.h"

#include <cstdio>
#include <string>

#include "console/number_fields.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"

namespace screens {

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
  const model::Series* values;
};

constexpr NumberRow kSummaryRows[] = {
    {9, 58, 11, &model::Population},        {11, 58, 11, &model::TotalNewCases},
    {12, 58, 11, &model::TotalLivingCases}, {13, 58, 11, &model::TotalNewInfections},
    {14, 58, 11, &model::TotalInfected},    {16, 58, 11, &model::TotalDeaths},
    {17, 55, 14, &model::CumulativeDeaths}, {18, 58, 11, &model::CareCostPerCase},
    {19, 51, 18, &model::AnnualCareCost},   {20, 51, 18, &model::CumulativeCareCost},
};

constexpr NumberRow kDetailRows[] = {
    {6, 58, 11, &model::HighRiskPop},           {7, 58, 11, &model::HighRiskInfected},
    {8, 58, 11, &model::HighRiskLivingCases},   {9, 58, 11, &model::HighRiskNewInfections},
    {10, 58, 11, &model::HighRiskNewCases},     {11, 58, 11, &model::HighRiskDeaths},
    {14, 58, 11, &model::CaseInfections},       {17, 58, 11, &model::GeneralPop},
    {18, 58, 11, &model::GeneralInfected},      {19, 58, 11, &model::GeneralLivingCases},
    {20, 58, 11, &model::GeneralNewInfections}, {21, 58, 11, &model::GeneralNewCases},
    {22, 58, 11, &model::GeneralDeaths},        {24, 58, 11, &model::ExcludedPop},
};

}  // namespace

int16_t FindResultIndex(int16_t year) {
  int16_t k = 0;
  // A year past either end shows the nearer end instead of reading past
  // the series.
  while (k < model::kLastIndex && model::Year[k] < year) ++k;
  model::ResultIndex = k;
  return k;
}

void ShowYearSummary(int16_t year) {
  const int16_t k = FindResultIndex(year);
  WriteYear(model::Year[0], 50, 2);
  WriteYear(model::Year[model::kLastIndex], 58, 2);
  WriteYear(model::Year[k], 51, 3);
  const model::ReportedCaseRecord reported = model::LoadReportedCases(model::Year[k]);
  console::WriteNumber(reported.InYear, 58, 6, 11);
  console::WriteNumber(reported.TotalBefore, 58, 7, 11);
  for (const NumberRow& r : kSummaryRows) {
    console::WriteNumber((*r.values)[k], r.column, r.row, r.width);
  }
  console::WriteNumber(model::Population[k] - model::ExcludedPop[k], 58, 10, 11);
}

void ShowGroupDetail(int16_t year) {
  const int16_t k = FindResultIndex(year);
  WriteYear(model::Year[k], 53, 2);
  for (const NumberRow& r : kDetailRows) {
    console::WriteNumber((*r.values)[k], r.column, r.row, r.width);
  }
}

}  // namespace screens
