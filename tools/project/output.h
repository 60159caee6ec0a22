// The results of one or more projection runs and the ways valm-project
// writes them: CSV side by side or long, and a chart.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/projection.h"
#include "tools/project/plot.h"

namespace project {

// One run's projection, copied out of the model's series: only the series
// that are printed or drawn, each at its place in the list of them, since a
// thousand runs of every series would copy 19 MB.
struct RunResult {
  std::string name;
  std::array<int16_t, model::kSeriesLength> years;
  std::vector<model::Series> series;  // series[k] is model::RealSeries[chosen[k]]
  std::array<uint8_t, model::kSeriesLength> events;
};
RunResult CaptureRun(const std::string& name, const std::vector<int>& chosen);

// What a series is, for a chart: "New infections in the year", "people".
struct SeriesLabel {
  const char* name;
  const char* label;
  const char* unit;
};
// The index of a series in model::RealSeries by its CSV name, or -1.
int FindSeries(const std::string& name);
const SeriesLabel& LabelOf(int series);
// The CSV names of every series, ", " between them.
std::string SeriesNames();

// The runs hold the series listed in `series`, captured in that order; for
// WriteWide they must share their years (the caller checks).
// Year, then for each series one column per run, then each run's YearEvent.
// A single run keeps the plain names of the series.
void WriteWide(const std::vector<RunResult>& runs, const std::vector<int>& series, FILE* out);
// run, Year, the series, YearEvent: one row per run and year.
void WriteLong(const std::vector<RunResult>& runs, const std::vector<int>& series, FILE* out);

// One line per series and run; the reported new cases as marks where the
// series of new AIDS cases is drawn and any are entered.
Plot BuildPlot(const std::vector<RunResult>& runs, const std::vector<int>& series, Scale scale,
               const std::string& title, const std::vector<PlotMark>& reported_cases);

}  // namespace project
