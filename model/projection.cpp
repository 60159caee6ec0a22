#include "model/projection.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace model {

std::array<int16_t, kSeriesLength> Year{};
Series Population{};
Series ExcludedPop{};
Series HighRiskPop{};
Series GeneralPop{};
Series HighRiskNewInfections{};
Series GeneralNewInfections{};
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
std::array<uint8_t, kSeriesLength> YearEvent{};
Pipeline HighRiskPipeline{};
Pipeline GeneralPipeline{};

const std::array<SeriesInfo, kRealSeriesCount> RealSeries = {{
    {"Population", &Population},
    {"ExcludedPop", &ExcludedPop},
    {"HighRiskPop", &HighRiskPop},
    {"GeneralPop", &GeneralPop},
    {"HighRiskNewInfections", &HighRiskNewInfections},
    {"GeneralNewInfections", &GeneralNewInfections},
    {"CaseInfections", &CaseInfections},
    {"HighRiskInfected", &HighRiskInfected},
    {"GeneralInfected", &GeneralInfected},
    {"HighRiskNewCases", &HighRiskNewCases},
    {"GeneralNewCases", &GeneralNewCases},
    {"HighRiskLivingCases", &HighRiskLivingCases},
    {"GeneralLivingCases", &GeneralLivingCases},
    {"HighRiskDeaths", &HighRiskDeaths},
    {"GeneralDeaths", &GeneralDeaths},
    {"TotalNewInfections", &TotalNewInfections},
    {"TotalNewCases", &TotalNewCases},
    {"TotalLivingCases", &TotalLivingCases},
    {"TotalInfected", &TotalInfected},
    {"TotalDeaths", &TotalDeaths},
    {"CumulativeDeaths", &CumulativeDeaths},
    {"CareCostPerCase", &CareCostPerCase},
    {"AnnualCareCost", &AnnualCareCost},
    {"CumulativeCareCost", &CumulativeCareCost},
}};

namespace {

constexpr int16_t kCareCostAnchorYear = 1993;
constexpr int16_t kLastFixedDelayYear = 1979;  // the delays grow from 1980 on
constexpr int16_t kLastTableDecade = 198;      // the decade of 1980
constexpr double kCareCostCeiling = 1e36;

// Only the decades of the supported start years (194..199) are read.
double TablePopulation(int decade) { return DecadePopulation[decade - kFirstDecade]; }
double DecadeGrowth(int decade) {
  return std::exp((std::log(TablePopulation(decade + 1)) - std::log(TablePopulation(decade))) / 10);
}

// The same series as RealSeries, writable.
Series* const kAllRealSeries[] = {
    &Population,         &ExcludedPop,           &HighRiskPop,
    &GeneralPop,         &HighRiskNewInfections, &GeneralNewInfections,
    &CaseInfections,     &HighRiskInfected,      &GeneralInfected,
    &HighRiskNewCases,   &GeneralNewCases,       &HighRiskLivingCases,
    &GeneralLivingCases, &HighRiskDeaths,        &GeneralDeaths,
    &TotalNewInfections, &TotalNewCases,         &TotalLivingCases,
    &TotalInfected,      &TotalDeaths,           &CumulativeDeaths,
    &CareCostPerCase,    &AnnualCareCost,        &CumulativeCareCost,
};
static_assert(std::size(kAllRealSeries) == kRealSeriesCount);

void ClearAll() {
  Year.fill(0);
  for (Series* s : kAllRealSeries) s->fill(0);
  YearEvent.fill(0);
  // Row by row: the compiler stores these with vector stores, where one
  // memset of the whole pipeline would take a byte-wise string store.
  for (Pipeline* pipeline : {&HighRiskPipeline, &GeneralPipeline}) {
    for (auto& stage : *pipeline) {
      for (auto& row : stage) row = {};
    }
  }
}

void FillCareCost(const ScenarioParams& p) {
  const int a = kCareCostAnchorYear - Year[0];  // 14..53 for the supported start years
  CareCostPerCase[a] = p.CareCostBase;
  for (int i = a - 1; i >= 0; --i) CareCostPerCase[i] = CareCostPerCase[i + 1] / p.CareCostGrowth;
  for (int i = a + 1; i <= kLastIndex; ++i) {
    CareCostPerCase[i] = CareCostPerCase[i - 1] * p.CareCostGrowth;
  }
}

void FillPopulationHistory(RunValues& run) {
  const int start = Year[0];
  const int r = start % 10;
  const int d = start / 10;
  double g = DecadeGrowth(d);
  double x = TablePopulation(d);
  for (int k = 0; k < r; ++k) x *= g;
  Population[0] = x;
  int m = 0;
  for (int c = r + 1; c <= 9; ++c) {
    Population[m + 1] = Population[m] * g;
    ++m;
  }
  ++m;
  for (int decade = d + 1; decade <= kLastTableDecade; ++decade) {
    g = DecadeGrowth(decade);
    Population[m] = TablePopulation(decade);
    for (int k = 0; k < 10; ++k) {
      ++m;
      Population[m] = Population[m - 1] * g;
    }
  }
  run.LastGrowth = g;
  run.LastCensusIndex = static_cast<int16_t>(m);
}

void SetStartingState(RunValues& run) {
  const ScenarioParams& p = run.Params;
  run.SurvivalTenths = p.SurvivalYears * 10;
  run.IncubationTenths = p.IncubationYears * 10;
  CumulativeCareCost[0] = 0;
  HighRiskNewInfections[0] = 1;
  GeneralNewInfections[0] = 1;
  TotalInfected[0] = 2;
  HighRiskInfected[0] = 0;
  GeneralInfected[0] = 0;
  TotalNewInfections[0] = 0;
  ExcludedPop[0] = Population[0] * p.ExcludedShare;
  HighRiskPop[0] = p.HighRiskShare * Population[0];
  GeneralPop[0] = Population[0] - HighRiskPop[0] - ExcludedPop[0];
  run.EffectiveRate = {p.HighRiskRate, p.GeneralRate, p.CaseRate};
}

// Where the ten consecutive slots from a first slot lie within the horizon:
// at most two years, `first_count` tenths of year `row` from `tenth` on and
// `second_count` tenths of the next year from its start. The first slot is a
// double: once a delay grows past what 32 bits hold, the slots are simply
// beyond the horizon, and a delay from a settings file may be negative or
// not finite.
struct TenSlots {
  int row = 0;
  int tenth = 0;
  int first_count = 0;
  int second_count = 0;
};

TenSlots SlotsFrom(double first) {
  TenSlots at;
  if (!(first > -kTenths && first < kSlots)) return at;
  const int begin = std::max(static_cast<int>(first), 0);
  const int end = std::min(static_cast<int>(first) + kTenths, kSlots);
  at.row = begin / kTenths;
  at.tenth = begin % kTenths;
  at.first_count = std::min(end - begin, kTenths - at.tenth);
  at.second_count = end - begin - at.first_count;
  return at;
}

void Put(std::array<std::array<double, kTenths>, kSeriesLength>& stage, const TenSlots& at,
         double value) {
  for (int k = 0; k < at.first_count; ++k) stage[at.row][at.tenth + k] = value;
  for (int k = 0; k < at.second_count; ++k) stage[at.row + 1][k] = value;
}

// The year's new infections N: N / 10 in each of its tenths, and the same
// shares as cases and deaths at the slots of the delays of that year. Every
// tenth holds the same share, so they land on ten consecutive slots.
void PlaceInfections(Pipeline& pipeline, int i, double new_infections, const TenSlots& cases,
                     const TenSlots& deaths) {
  const double share = new_infections / 10;
  pipeline[0][i].fill(share);
  Put(pipeline[1], cases, share);
  Put(pipeline[2], deaths, share);
}

double Tally(const Pipeline& pipeline, int stage, int i) {
  double sum = 0;
  for (int t = 0; t < kTenths; ++t) sum = sum + pipeline[stage][i][t];
  return sum;
}

// At most a quarter of a group's uninfected members are infected in a year.
// Once the infected outnumber the members the quarter is negative; it then
// counts as none.
double Capped(double new_infections, double members, double infected) {
  double cap = 0.25 * (members - infected);
  if (cap < 0) cap = 0;
  return new_infections > cap ? cap : new_infections;
}

bool RisesPast(const Series& s, int i, double threshold) {
  return i >= 1 && s[i - 1] < threshold && s[i] > threshold;
}

bool PopulationFalls(int i) {
  return i >= 2 && Population[i] < Population[i - 1] && Population[i - 1] > Population[i - 2];
}

uint8_t EventOf(int i) {
  if (RisesPast(TotalDeaths, i, 53402)) return kDeathsPast53402;
  if (RisesPast(TotalDeaths, i, 1000000)) return kDeathsPastMillion;
  if (RisesPast(TotalDeaths, i, 150000)) return kDeathsPast150000;
  if (RisesPast(TotalDeaths, i, 291557)) return kDeathsPast291557;
  if (RisesPast(TotalDeaths, i, 10000000)) return kDeathsPastTenMillion;
  if (PopulationFalls(i)) return kPopulationFalls;
  if (RisesPast(AnnualCareCost, i, 1e12)) return kCarePastTrillion;
  if (RisesPast(AnnualCareCost, i, 4e12)) return kCarePastFourTrillion;
  if (RisesPast(AnnualCareCost, i, 1e13)) return kCarePastTenTrillion;
  return kNoEvent;
}

}  // namespace

int16_t ProjectionStartYear(int16_t stored_start_year) {
  return std::clamp(stored_start_year, kFirstStartYear, kLastStartYear);
}

RunValues StartProjection(const ScenarioParams& params, const InterventionTable& interventions) {
  RunValues run;
  run.Params = params;
  run.Interventions = interventions;
  for (int16_t e = 0; e < kEntriesPerGroup; ++e) {
    for (int16_t g = 0; g < kGroupCount; ++g) {
      const Intervention& v = interventions.Groups[g][e];
      if (v.FromYear != 0 && v.FromYear <= v.ToYear) {
        run.Active[run.ActiveCount++] = {g, v.FromYear, v.ToYear, v.Factor};
      }
    }
  }
  ClearAll();
  Year[0] = ProjectionStartYear(params.StartYear);
  for (int i = 1; i <= kLastIndex; ++i) Year[i] = static_cast<int16_t>(Year[i - 1] + 1);
  FillCareCost(params);
  FillPopulationHistory(run);
  SetStartingState(run);
  return run;
}

void YearlyStep(int16_t step, RunValues& run) {
  const int i = step;
  const int p = i - 1;
  const ScenarioParams& par = run.Params;

  if (Year[i] > kLastFixedDelayYear) {
    run.IncubationTenths = run.IncubationTenths * par.DelayGrowth;
    run.SurvivalTenths = run.SurvivalTenths * par.DelayGrowth;
  }

  for (int k = 0; k < run.ActiveCount; ++k) {
    const ActiveIntervention& v = run.Active[k];
    if (v.FromYear <= Year[i] && Year[i] <= v.ToYear) {
      run.EffectiveRate[v.Group] = run.EffectiveRate[v.Group] * v.Factor;
    }
  }

  HighRiskNewCases[i] = Tally(HighRiskPipeline, 1, i);
  HighRiskDeaths[i] = Tally(HighRiskPipeline, 2, i);
  GeneralNewCases[i] = Tally(GeneralPipeline, 1, i);
  GeneralDeaths[i] = Tally(GeneralPipeline, 2, i);

  TotalNewCases[i] = HighRiskNewCases[i] + GeneralNewCases[i];
  TotalDeaths[i] = HighRiskDeaths[i] + GeneralDeaths[i];

  CumulativeDeaths[i] = CumulativeDeaths[p] + TotalDeaths[p];

  // The general group adds the same year's new cases, the high-risk group
  // the previous year's.
  HighRiskLivingCases[i] = HighRiskNewCases[p] + HighRiskLivingCases[p] - HighRiskDeaths[p];
  GeneralLivingCases[i] = GeneralNewCases[i] + GeneralLivingCases[p] - GeneralDeaths[p];
  TotalLivingCases[i] = HighRiskLivingCases[i] + GeneralLivingCases[i];

  if (i <= run.LastCensusIndex) {
    HighRiskPop[i] = par.HighRiskShare * Population[i];
    ExcludedPop[i] = par.ExcludedShare * Population[i];
    GeneralPop[i] = Population[i] - ExcludedPop[i] - HighRiskPop[i];
  } else {
    Population[i] = Population[p] * run.LastGrowth - TotalDeaths[p];
    const double growth = Population[p] * (run.LastGrowth - 1);
    HighRiskPop[i] = HighRiskPop[p] + par.HighRiskShare * growth - HighRiskDeaths[p];
    ExcludedPop[i] = ExcludedPop[p] * run.LastGrowth;
    GeneralPop[i] = Population[i] - ExcludedPop[i] - HighRiskPop[i];
  }

  // The floors overwrite the previous year's stored sizes.
  if (HighRiskPop[p] < 1) HighRiskPop[p] = 1;
  if (GeneralPop[p] < 1) GeneralPop[p] = 1;

  double s = (HighRiskPop[p] - HighRiskInfected[p]) / HighRiskPop[p];
  HighRiskNewInfections[i] = s * s * run.EffectiveRate[0] * HighRiskInfected[p];
  s = (GeneralPop[p] - GeneralInfected[p]) / GeneralPop[p];
  GeneralNewInfections[i] = s * s * run.EffectiveRate[1] * GeneralInfected[p];

  CaseInfections[i] = TotalLivingCases[p] * run.EffectiveRate[2];
  GeneralNewInfections[i] = GeneralNewInfections[i] + CaseInfections[i];

  GeneralNewInfections[i] = Capped(GeneralNewInfections[i], GeneralPop[p], GeneralInfected[p]);
  HighRiskNewInfections[i] = Capped(HighRiskNewInfections[i], HighRiskPop[p], HighRiskInfected[p]);

  TotalNewInfections[i] = GeneralNewInfections[i] + HighRiskNewInfections[i];
  HighRiskInfected[i] = HighRiskInfected[p] + HighRiskNewInfections[p] - HighRiskDeaths[p];
  GeneralInfected[i] = GeneralInfected[p] + GeneralNewInfections[p] - GeneralDeaths[p];
  TotalInfected[i] = HighRiskInfected[i] + GeneralInfected[i];

  // The rounded delays of the year serve both groups.
  const double first_case = 10 * i + std::round(run.IncubationTenths);
  const TenSlots cases = SlotsFrom(first_case);
  const TenSlots deaths = SlotsFrom(first_case + std::round(run.SurvivalTenths));
  PlaceInfections(HighRiskPipeline, i, HighRiskNewInfections[i], cases, deaths);
  PlaceInfections(GeneralPipeline, i, GeneralNewInfections[i], cases, deaths);

  AnnualCareCost[i] = CareCostPerCase[i] * TotalLivingCases[i];
  if (CumulativeCareCost[p] < kCareCostCeiling) {
    CumulativeCareCost[i] = CumulativeCareCost[p] + AnnualCareCost[i];
  } else {
    CumulativeCareCost[i] = CumulativeCareCost[p];
  }
}

void FillPipeline(Pipeline& pipeline, int16_t i, double new_infections, double incubation_tenths,
                  double survival_tenths) {
  if (i < 0 || i > kLastIndex) return;
  const double first_case = 10 * i + std::round(incubation_tenths);
  PlaceInfections(pipeline, i, new_infections, SlotsFrom(first_case),
                  SlotsFrom(first_case + std::round(survival_tenths)));
}

void ScanEvents() {
  std::array<bool, 10> marked{};
  for (int i = 0; i <= kLastIndex; ++i) {
    uint8_t code = EventOf(i);
    if (code != kNoEvent) {
      if (marked[code]) {
        code = kNoEvent;
      } else {
        marked[code] = true;
      }
    }
    YearEvent[i] = code;
  }
}

void RunProjection() {
  const auto scenario = std::clamp<int16_t>(CurrentScenario, 0, kScenarioCount - 1);
  RunValues run = StartProjection(LoadScenario(scenario), LoadInterventionTable(scenario));
  for (int16_t i = 1; i <= kLastIndex; ++i) YearlyStep(i, run);
  ScanEvents();
}

void ResetProjectionState() { ClearAll(); }

}  // namespace model
