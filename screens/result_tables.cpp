#include "screens/result_tables.h"

#include <array>
#include <cstdio>
#include <string>

#include "console/number_fields.h"
#include "console/screen_layouts.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"

namespace screens {

namespace {

void WriteYear(int16_t year, const console::CellRun& run) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", static_cast<int>(year));
  console::WriteAt(text, run.first, run.row);
}

void WriteFigure(double value, const console::CellRun& run) {
  console::WriteNumber(value, run.first, run.row, run.Width());
}

// Table row -> the series it shows; the reported cases and the people in
// the two groups are worked out apart.
constexpr std::array<const model::Series*, console::kYearResultsFigures.size()> kSummarySeries = {
    nullptr,
    nullptr,
    &model::Population,
    nullptr,
    &model::TotalNewCases,
    &model::TotalLivingCases,
    &model::TotalNewInfections,
    &model::TotalInfected,
    &model::TotalDeaths,
    &model::CumulativeDeaths,
    &model::CareCostPerCase,
    &model::AnnualCareCost,
    &model::CumulativeCareCost,
};
constexpr std::size_t kReportedInYearRow = 0;
constexpr std::size_t kReportedBeforeRow = 1;
constexpr std::size_t kInGroupsRow = 3;

// Detail row -> the series it shows.
constexpr std::array<const model::Series*, console::kYearDetailFigures.size()> kDetailSeries = {
    &model::HighRiskPop,           &model::HighRiskInfected,     &model::HighRiskLivingCases,
    &model::HighRiskNewInfections, &model::HighRiskNewCases,     &model::HighRiskDeaths,
    &model::CaseInfections,        &model::GeneralPop,           &model::GeneralInfected,
    &model::GeneralLivingCases,    &model::GeneralNewInfections, &model::GeneralNewCases,
    &model::GeneralDeaths,         &model::ExcludedPop,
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
  const auto& years = console::kYearResultsYears;
  WriteYear(model::Year[0], years[0]);
  WriteYear(model::Year[model::kLastIndex], years[1]);
  WriteYear(model::Year[k], years[2]);
  const model::ReportedCaseRecord reported = model::LoadReportedCases(model::Year[k]);
  const auto& figures = console::kYearResultsFigures;
  WriteFigure(reported.InYear, figures[kReportedInYearRow]);
  WriteFigure(reported.TotalBefore, figures[kReportedBeforeRow]);
  for (std::size_t row = 0; row < figures.size(); ++row)
    if (kSummarySeries[row] != nullptr) WriteFigure((*kSummarySeries[row])[k], figures[row]);
  WriteFigure(model::Population[k] - model::ExcludedPop[k], figures[kInGroupsRow]);
}

void ShowGroupDetail(int16_t year) {
  const int16_t k = FindResultIndex(year);
  WriteYear(model::Year[k], console::kYearDetailYear[0]);
  for (std::size_t row = 0; row < kDetailSeries.size(); ++row)
    WriteFigure((*kDetailSeries[row])[k], console::kYearDetailFigures[row]);
}

}  // namespace screens
