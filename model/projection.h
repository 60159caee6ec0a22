// The year-by-year projection of the epidemic: the per-year result series,
// the progression pipelines, and the run that fills them for the current
// scenario. Every run leaves all of them as if cleared and refilled.
#pragma once

#include <array>
#include <cstdint>

#include "model/model_data.h"

namespace model {

inline constexpr int16_t kLastIndex = 100;  // series hold indexes 0..100
inline constexpr int kSeriesLength = kLastIndex + 1;
inline constexpr int kTenths = 10;  // slots per projected year
inline constexpr int kStages = 3;   // infections, new cases, deaths
inline constexpr int kSlots = kSeriesLength * kTenths;

// The start years the population history supports. A stored StartYear
// outside them projects from the nearer of the two.
inline constexpr int16_t kFirstStartYear = 1940;
inline constexpr int16_t kLastStartYear = 1979;
int16_t ProjectionStartYear(int16_t stored_start_year);

using Series = std::array<double, kSeriesLength>;

// The per-year series of a run, in one record: a step reaches them all
// from one address. Each is known by its own name below.
struct ProjectionSeries {
  Series Population{};
  Series ExcludedPop{};
  Series HighRiskPop{};
  Series GeneralPop{};
  Series HighRiskNewInfections{};
  Series GeneralNewInfections{};  // includes CaseInfections
  Series CaseInfections{};
  Series HighRiskInfected{};
  Series GeneralInfected{};
  Series HighRiskNewCases{};
  Series GeneralNewCases{};
  Series HighRiskLivingCases{};
  Series GeneralLivingCases{};
  Series HighRiskDeaths{};
  Series GeneralDeaths{};
  Series TotalNewInfections{};
  Series TotalNewCases{};
  Series TotalLivingCases{};
  Series TotalInfected{};
  Series TotalDeaths{};
  Series CumulativeDeaths{};
  Series CareCostPerCase{};
  Series AnnualCareCost{};
  Series CumulativeCareCost{};
  std::array<int16_t, kSeriesLength> Year{};
  std::array<uint8_t, kSeriesLength> YearEvent{};
};
extern ProjectionSeries Projected;

inline constexpr std::array<int16_t, kSeriesLength>& Year = Projected.Year;
inline constexpr Series& Population = Projected.Population;
inline constexpr Series& ExcludedPop = Projected.ExcludedPop;
inline constexpr Series& HighRiskPop = Projected.HighRiskPop;
inline constexpr Series& GeneralPop = Projected.GeneralPop;
inline constexpr Series& HighRiskNewInfections = Projected.HighRiskNewInfections;
inline constexpr Series& GeneralNewInfections = Projected.GeneralNewInfections;
inline constexpr Series& CaseInfections = Projected.CaseInfections;
inline constexpr Series& HighRiskInfected = Projected.HighRiskInfected;
inline constexpr Series& GeneralInfected = Projected.GeneralInfected;
inline constexpr Series& HighRiskNewCases = Projected.HighRiskNewCases;
inline constexpr Series& GeneralNewCases = Projected.GeneralNewCases;
inline constexpr Series& HighRiskLivingCases = Projected.HighRiskLivingCases;
inline constexpr Series& GeneralLivingCases = Projected.GeneralLivingCases;
inline constexpr Series& HighRiskDeaths = Projected.HighRiskDeaths;
inline constexpr Series& GeneralDeaths = Projected.GeneralDeaths;
inline constexpr Series& TotalNewInfections = Projected.TotalNewInfections;
inline constexpr Series& TotalNewCases = Projected.TotalNewCases;
inline constexpr Series& TotalLivingCases = Projected.TotalLivingCases;
inline constexpr Series& TotalInfected = Projected.TotalInfected;
inline constexpr Series& TotalDeaths = Projected.TotalDeaths;
inline constexpr Series& CumulativeDeaths = Projected.CumulativeDeaths;
inline constexpr Series& CareCostPerCase = Projected.CareCostPerCase;
inline constexpr Series& AnnualCareCost = Projected.AnnualCareCost;
inline constexpr Series& CumulativeCareCost = Projected.CumulativeCareCost;
inline constexpr std::array<uint8_t, kSeriesLength>& YearEvent = Projected.YearEvent;

// The real series by name, in the order of the model's table.
struct SeriesInfo {
  const char* name;
  const Series* values;
};
inline constexpr int kRealSeriesCount = 24;
extern const std::array<SeriesInfo, kRealSeriesCount> RealSeries;

// YearEvent codes.
enum YearEventCode : uint8_t {
  kNoEvent = 0,
  kPopulationFalls = 1,
  kDeathsPast53402 = 2,
  kDeathsPast150000 = 3,
  kDeathsPast291557 = 4,
  kDeathsPastMillion = 5,
  kDeathsPastTenMillion = 6,
  kCarePastTrillion = 7,
  kCarePastTenTrillion = 8,
  kCarePastFourTrillion = 9,
};

// [stage][year index][tenth]; slot = 10 x year index + tenth.
using Pipeline = std::array<std::array<std::array<double, kTenths>, kSeriesLength>, kStages>;
extern Pipeline HighRiskPipeline;
extern Pipeline GeneralPipeline;

// Projects Scenarios[CurrentScenario] with Interventions[CurrentScenario].
void RunProjection();

// --- the pieces of a run, in the order RunProjection performs them -------

// An intervention entry that can apply, with the group it scales.
struct ActiveIntervention {
  int16_t Group = 0;
  int16_t FromYear = 0;
  int16_t ToYear = 0;
  double Factor = 0;
};

// The values one run carries from step to step, with the scenario and its
// interventions decoded once from the settings block.
struct RunValues {
  ScenarioParams Params;
  // The non-empty entries whose window is not reversed, in the order the
  // step tries them (entry by entry, groups 0 to 2 within each); filled by
  // StartProjection from the intervention table.
  std::array<ActiveIntervention, kGroupCount * kEntriesPerGroup> Active{};
  int16_t ActiveCount = 0;
  // The indexes of the run some active entry covers lie within these, and
  // the first index whose delays grow: the step compares its index, not
  // its year.
  int FirstActiveIndex = 0;
  int LastActiveIndex = -1;
  int FirstGrowingDelayIndex = 0;
  int16_t LastCensusIndex = 0;
  double LastGrowth = 0;
  double IncubationTenths = 0;
  double SurvivalTenths = 0;
  std::array<double, kGroupCount> EffectiveRate{};
  // Slots of stage 1 and stage 2 (of both pipelines) below these hold this
  // run's values; the ones above may still hold an earlier run's and are
  // cleared just before a step reads them or writes beyond them.
  int ValidCaseSlots = 0;
  int ValidDeathSlots = 0;
  // Whether the delays are of the kind most runs have (at least a tenth,
  // not shrinking, growing at most twofold a year): then a year's slots
  // mostly follow the last year's, and the step places them without
  // working out what to clear.
  bool Steady = false;
  // Steady, and this year's cases lie past the horizon, as every later
  // year's do: only the infections are placed.
  bool Beyond = false;
};

// Calendar, care cost per case, population history and the starting state
// of index 0. Entries the steps overwrite before anything reads them are
// not cleared: a run's series and pipelines are complete after step 100.
RunValues StartProjection(const ScenarioParams& params, const InterventionTable& interventions);
// The yearly step for index i, 1..100.
void YearlyStep(int16_t i, RunValues& run);
// Fills YearEvent[0..100] from the finished series.
void ScanEvents();

// The rounding of the delays: to the nearest whole number, halves away from
// zero; the same value as std::round, without a library call.
double RoundHalfAway(double x);

// Places the new infections of year index i into a pipeline with the
// delays of that year (tenths, rounded halves away from zero).
void FillPipeline(Pipeline& pipeline, int16_t i, double new_infections, double incubation_tenths,
                  double survival_tenths);

// Series, pipelines and events back to 0.
void ResetProjectionState();

}  // namespace model
