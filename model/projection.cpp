#include "model/projection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace model {

ProjectionSeries Projected{};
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

// The yearly growth within each decade of the table, worked out once: the
// table is constant, and a run would otherwise spend a tenth of its time
// in exp and log.
const std::array<double, kDecadeCount - 1> kDecadeGrowth = [] {
  std::array<double, kDecadeCount - 1> growth{};
  for (int d = 0; d + 1 < kDecadeCount; ++d) {
    growth[d] = std::exp((std::log(DecadePopulation[d + 1]) - std::log(DecadePopulation[d])) / 10);
  }
  return growth;
}();
double DecadeGrowth(int decade) { return kDecadeGrowth[decade - kFirstDecade]; }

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

// Eight years at a time: the compilers' own vector type, which every target
// lowers to what it has. A plain loop is not unrolled at -O2, and one that
// read Year[0] as it wrote Year[] left the care costs of the years before
// 1993 at zero once GCC 12 vectorized it at -O2.
void FillYears(int16_t start) {
  using Eight = int16_t __attribute__((vector_size(8 * sizeof(int16_t))));
  constexpr int kWhole = kSeriesLength / 8 * 8;
  Eight years = {0, 1, 2, 3, 4, 5, 6, 7};
  years += start;
  for (int i = 0; i < kWhole; i += 8) {
    std::memcpy(&Year[i], &years, sizeof years);
    years += 8;
  }
  for (int i = kWhole; i < kSeriesLength; ++i) Year[i] = static_cast<int16_t>(start + i);
}

void FillCareCost(const ScenarioParams& p) {
  const int a = kCareCostAnchorYear - Year[0];  // 14..53 for the supported start years
  // Unrolled: the loops' own counting would cost as much as their work.
  const double growth = p.CareCostGrowth;
  double cost = p.CareCostBase;
  CareCostPerCase[a] = cost;
#pragma GCC unroll 4
  for (int i = a - 1; i >= 0; --i) {
    cost = cost / growth;
    CareCostPerCase[i] = cost;
  }
  cost = p.CareCostBase;
#pragma GCC unroll 4
  for (int i = a + 1; i <= kLastIndex; ++i) {
    cost = cost * growth;
    CareCostPerCase[i] = cost;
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

// The ten consecutive slots from a first slot, as far as they lie within
// the horizon: slots begin..end-1 of a stage, counted across its rows; {0, 0}
// when none does.
struct SlotRange {
  int begin = 0;
  int end = 0;
};

// The first slot is a double: once a delay grows past what 32 bits hold,
// the slots are simply beyond the horizon, and a delay from a settings file
// may be negative or not finite.
SlotRange SlotsFrom(double first) {
  if (!(first > -kTenths && first < kSlots)) return {};
  const int whole = static_cast<int>(first);
  return {std::max(whole, 0), std::min(whole + kTenths, kSlots)};
}

struct DelaySlots {
  SlotRange cases;
  SlotRange deaths;
};

// The first slots of the cases and deaths of year index i when its delays
// are those of the editor ranges: whole numbers of tenths that int holds,
// added as integers (the same sums as in doubles, which hold them exactly).
struct PlainSlots {
  bool plain = false;  // false: the delays are not of that kind
  int first_case = 0;
  int first_death = 0;
};

[[gnu::always_inline]] inline PlainSlots PlainFirstSlots(int i, double incubation_tenths,
                                                         double survival_tenths) {
  constexpr double kPlainDelay = 1 << 29;
  if (!(incubation_tenths >= 0 && incubation_tenths < kPlainDelay && survival_tenths >= 0 &&
        survival_tenths < kPlainDelay)) {
    return {};
  }
  const auto rounded = [](double tenths) {
    const int whole = static_cast<int>(tenths);
    return tenths - whole >= 0.5 ? whole + 1 : whole;
  };
  const int first_case = kTenths * i + rounded(incubation_tenths);
  return {true, first_case, first_case + rounded(survival_tenths)};
}

// Where the infections of year index i progress with the delays of that
// year: first slot 10 i + d1 for the cases and d2 later for the deaths,
// d1 and d2 the delays rounded halves away from zero. Inlined into the
// step, where a call would cost more than the work.
[[gnu::always_inline]] inline DelaySlots SlotsOfDelays(int i, double incubation_tenths,
                                                       double survival_tenths) {
  if (const PlainSlots at = PlainFirstSlots(i, incubation_tenths, survival_tenths); at.plain) {
    const auto from = [](int first) {
      return first < kSlots ? SlotRange{first, std::min(first + kTenths, kSlots)} : SlotRange{};
    };
    return {from(at.first_case), from(at.first_death)};
  }
  const double first_case = kTenths * i + RoundHalfAway(incubation_tenths);
  return {SlotsFrom(first_case), SlotsFrom(first_case + RoundHalfAway(survival_tenths))};
}

using Stage = std::array<std::array<double, kTenths>, kSeriesLength>;
static_assert(sizeof(Stage) == kSlots * sizeof(double), "a stage's rows lie back to back");

// A stage's slots run on from row to row, so they are addressed through the
// stage's bytes, as one run of kSlots doubles.
inline std::byte* SlotBytes(Stage& stage, int slot) {
  return reinterpret_cast<std::byte*>(stage.data()) + slot * sizeof(double);
}

// Two slots in one value, so that they are stored at once: the compilers'
// own vector type, which every target lowers to what it has.
using SlotPair = double __attribute__((vector_size(2 * sizeof(double))));

// Ten slots from `first` set to one value, in five two-slot stores (a loop
// of ten is not unrolled at -O2, and clang splits an array of two).
inline void PutTen(std::byte* first, double value) {
  const SlotPair pair = {value, value};
  std::memcpy(first, &pair, sizeof pair);
  std::memcpy(first + 2 * sizeof value, &pair, sizeof pair);
  std::memcpy(first + 4 * sizeof value, &pair, sizeof pair);
  std::memcpy(first + 6 * sizeof value, &pair, sizeof pair);
  std::memcpy(first + 8 * sizeof value, &pair, sizeof pair);
}

inline void PutSlots(Stage& stage, SlotRange at, double value) {
  if (at.end - at.begin == kTenths) {
    PutTen(SlotBytes(stage, at.begin), value);
  } else {
    for (int slot = at.begin; slot < at.end; ++slot) {
      std::memcpy(SlotBytes(stage, slot), &value, sizeof value);
    }
  }
}

void ClearSlots(int stage, int begin, int end) {
  for (Pipeline* pipeline : {&HighRiskPipeline, &GeneralPipeline}) {
    std::memset(SlotBytes((*pipeline)[stage], begin), 0, (end - begin) * sizeof(double));
  }
}

// Clears stage `stage` of both pipelines from `valid` up to slot `to`. A
// step mostly clears the slot a grown delay skips, or one row: then the ten
// slots from `valid` are cleared; the ones past `to` are not valid yet, so
// clearing them too changes nothing.
inline void ClearUpTo(int stage, int to, int& valid) {
  if (to <= valid) return;
  if (to - valid == 1) {
    constexpr double kNone = 0;
    std::memcpy(SlotBytes(HighRiskPipeline[stage], valid), &kNone, sizeof kNone);
    std::memcpy(SlotBytes(GeneralPipeline[stage], valid), &kNone, sizeof kNone);
  } else if (to - valid <= kTenths && valid <= kSlots - kTenths) {
    PutTen(SlotBytes(HighRiskPipeline[stage], valid), 0);
    PutTen(SlotBytes(GeneralPipeline[stage], valid), 0);
  } else {
    ClearSlots(stage, valid, to);
  }
  valid = to;
}

// Makes the slots before a range valid, so that once the range is written
// every slot below the new mark is.
inline void ClearBefore(int stage, SlotRange at, int& valid) {
  ClearUpTo(stage, at.begin, valid);
  valid = std::max(valid, at.end);
}

// The year's new infections N: N / 10 in each of its tenths, and the same
// shares as cases and deaths at the slots of the delays of that year. Every
// tenth holds the same share, so they land on ten consecutive slots.
inline void PlaceInfections(Pipeline& pipeline, int i, double new_infections, DelaySlots at) {
  const double share = new_infections / 10;
  PutTen(SlotBytes(pipeline[0], kTenths * i), share);
  PutSlots(pipeline[1], at.cases, share);
  PutSlots(pipeline[2], at.deaths, share);
}

// In slot order, as the model adds them; written out so that the ten
// additions stay one chain without loop overhead.
inline double Tally(const Pipeline& pipeline, int stage, int i) {
  const std::array<double, kTenths>& r = pipeline[stage][i];
  double sum = 0;
  sum = sum + r[0];
  sum = sum + r[1];
  sum = sum + r[2];
  sum = sum + r[3];
  sum = sum + r[4];
  sum = sum + r[5];
  sum = sum + r[6];
  sum = sum + r[7];
  sum = sum + r[8];
  sum = sum + r[9];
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

bool RisesPast(double before, double now, double threshold) {
  return before < threshold && now > threshold;
}

// A rise past one of the thresholds is a rise across their span, which most
// years lack; those are tried no further.
uint8_t DeathsEvent(double before, double now) {
  if (!(before < now && before < 10000000 && now > 53402)) return kNoEvent;
  if (RisesPast(before, now, 53402)) return kDeathsPast53402;
  if (RisesPast(before, now, 1000000)) return kDeathsPastMillion;
  if (RisesPast(before, now, 150000)) return kDeathsPast150000;
  if (RisesPast(before, now, 291557)) return kDeathsPast291557;
  if (RisesPast(before, now, 10000000)) return kDeathsPastTenMillion;
  return kNoEvent;
}

uint8_t CareCostEvent(double before, double now) {
  if (!(before < now && before < 1e13 && now > 1e12)) return kNoEvent;
  if (RisesPast(before, now, 1e12)) return kCarePastTrillion;
  if (RisesPast(before, now, 4e12)) return kCarePastFourTrillion;
  if (RisesPast(before, now, 1e13)) return kCarePastTenTrillion;
  return kNoEvent;
}

// Index i from 1 on: a test needs an entry before.
uint8_t EventOf(int i) {
  if (uint8_t code = DeathsEvent(TotalDeaths[i - 1], TotalDeaths[i])) return code;
  if (i >= 2 && Population[i] < Population[i - 1] && Population[i - 1] > Population[i - 2]) {
    return kPopulationFalls;
  }
  return CareCostEvent(AnnualCareCost[i - 1], AnnualCareCost[i]);
}

// Each kind of event is marked in the first year it happens only.
class FirstEvents {
 public:
  uint8_t Keep(uint8_t code) {
    if (code == kNoEvent) return kNoEvent;
    const auto bit = static_cast<uint16_t>(1u << code);
    if (marked_ & bit) return kNoEvent;
    marked_ = static_cast<uint16_t>(marked_ | bit);
    return code;
  }

 private:
  uint16_t marked_ = 0;
};

}  // namespace

double RoundHalfAway(double x) {
  // From 2^52 on every double is whole (and infinities and NaN stay).
  constexpr double kAllWhole = 4503599627370496.0;
  const double magnitude = std::fabs(x);
  if (!(magnitude < kAllWhole)) return x;
  // Both exact below 2^52: the truncation and the fraction it leaves.
  const double whole = static_cast<double>(static_cast<int64_t>(magnitude));
  const double rounded = magnitude - whole >= 0.5 ? whole + 1 : whole;
  return std::copysign(rounded, x);
}

namespace {

// Below this a delay converts to int and back exactly.
constexpr double kSteadyDelayLimit = 1 << 30;

// Delays of at least a tenth that do not shrink, growing at most twofold a
// year from an incubation below 2^29 tenths: then the first slots of a year
// never fall below the last year's, and once past the horizon stay there.
bool SteadyDelays(const ScenarioParams& params) {
  const double incubation = params.IncubationYears * 10;
  return incubation >= 1 && incubation < kSteadyDelayLimit / 2 && params.SurvivalYears * 10 >= 1 &&
         params.DelayGrowth >= 1 && params.DelayGrowth <= 2;
}

}  // namespace

int16_t ProjectionStartYear(int16_t stored_start_year) {
  return std::clamp(stored_start_year, kFirstStartYear, kLastStartYear);
}

RunValues StartProjection(const ScenarioParams& params, const InterventionTable& interventions) {
  RunValues run;
  run.Params = params;
  // The years some active entry covers lie within these.
  int first_active_year = 0;
  int last_active_year = -1;
  for (int16_t e = 0; e < kEntriesPerGroup; ++e) {
    for (int16_t g = 0; g < kGroupCount; ++g) {
      const Intervention& v = interventions.Groups[g][e];
      if (v.FromYear != 0 && v.FromYear <= v.ToYear) {
        if (run.ActiveCount == 0 || v.FromYear < first_active_year) first_active_year = v.FromYear;
        last_active_year = std::max<int>(last_active_year, v.ToYear);
        run.Active[run.ActiveCount++] = {g, v.FromYear, v.ToYear, v.Factor};
      }
    }
  }
  // Every other entry of the series is written by the steps before it is
  // read, and every slot of the pipelines either by a step or as it becomes
  // valid (ValidCaseSlots); only row 0 of the infections is never written.
  for (Series* s : kAllRealSeries) (*s)[0] = 0;
  HighRiskPipeline[0][0] = {};
  GeneralPipeline[0][0] = {};
  const int16_t start = ProjectionStartYear(params.StartYear);
  FillYears(start);
  run.FirstActiveIndex = first_active_year - start;
  run.LastActiveIndex = last_active_year - start;
  run.FirstGrowingDelayIndex = kLastFixedDelayYear + 1 - start;
  run.Steady = SteadyDelays(params);
  FillCareCost(params);
  FillPopulationHistory(run);
  SetStartingState(run);
  return run;
}

namespace {

// The values a step changes as it goes, apart from the run's constants, so
// that a run keeps them in registers from year to year.
struct StepState {
  double IncubationTenths = 0;
  double SurvivalTenths = 0;
  double HighRiskRate = 0;
  double GeneralRate = 0;
  double CaseRate = 0;
  int ValidCaseSlots = 0;
  int ValidDeathSlots = 0;
  bool Steady = false;
  bool Beyond = false;
};

StepState StateOf(const RunValues& run) {
  return {run.IncubationTenths, run.SurvivalTenths,   run.EffectiveRate[0],
          run.EffectiveRate[1], run.EffectiveRate[2], run.ValidCaseSlots,
          run.ValidDeathSlots,  run.Steady,           run.Beyond};
}

void KeepState(const StepState& state, RunValues& run) {
  run.IncubationTenths = state.IncubationTenths;
  run.SurvivalTenths = state.SurvivalTenths;
  run.EffectiveRate = {state.HighRiskRate, state.GeneralRate, state.CaseRate};
  run.ValidCaseSlots = state.ValidCaseSlots;
  run.ValidDeathSlots = state.ValidDeathSlots;
  run.Steady = state.Steady;
  run.Beyond = state.Beyond;
}

// The slots two past a steady placement: they are cleared with it.
constexpr int kSteadyGap = 2;

// A year whose cases and deaths all fall past the horizon.
[[gnu::always_inline]] inline bool PlaceInfectionsOnly(int i, double high_risk_new,
                                                       double general_new) {
  PutTen(SlotBytes(HighRiskPipeline[0], kTenths * i), high_risk_new / 10);
  PutTen(SlotBytes(GeneralPipeline[0], kTenths * i), general_new / 10);
  return true;
}

// The placement of most years (see RunValues::Steady): each stage's ten new
// slots follow the last ones with a gap of at most two slots, which the
// last placement has already cleared, and lie with the two after them
// within the horizon; or the year's cases (and so its deaths) fall past
// the horizon altogether, as they do in every later year, and only its
// infections are placed. False, with nothing placed, for any other year.
[[gnu::always_inline]] inline bool PlaceSteadily(int i, double high_risk_new, double general_new,
                                                 StepState& state) {
  if (state.Beyond) return PlaceInfectionsOnly(i, high_risk_new, general_new);
  if (!state.Steady) return false;
  if (!(state.SurvivalTenths < kSteadyDelayLimit)) {
    state.Steady = false;
    return false;
  }
  // Both delays are at least 1 and below 2^30 here (the incubation was
  // below the horizon a year ago and grows at most twofold): adding a half
  // and truncating rounds them halves up, as PlainFirstSlots does.
  const int first_case = kTenths * i + static_cast<int>(state.IncubationTenths + 0.5);
  if (first_case >= kSlots) {
    state.Beyond = true;
    return PlaceInfectionsOnly(i, high_risk_new, general_new);
  }
  const int first_death = first_case + static_cast<int>(state.SurvivalTenths + 0.5);
  if (first_death > kSlots - kTenths - kSteadyGap) return false;
  const auto follows = [](int first, int valid) {
    return static_cast<unsigned>(first - valid + kSteadyGap) <= kSteadyGap;
  };
  if (!(follows(first_case, state.ValidCaseSlots) && follows(first_death, state.ValidDeathSlots))) {
    return false;
  }
  state.ValidCaseSlots = first_case + kTenths + kSteadyGap;
  state.ValidDeathSlots = first_death + kTenths + kSteadyGap;
  const double high_risk = high_risk_new / 10;
  const double general = general_new / 10;
  constexpr SlotPair kNone = {0, 0};
  PutTen(SlotBytes(HighRiskPipeline[0], kTenths * i), high_risk);
  PutTen(SlotBytes(HighRiskPipeline[1], first_case), high_risk);
  std::memcpy(SlotBytes(HighRiskPipeline[1], first_case + kTenths), &kNone, sizeof kNone);
  PutTen(SlotBytes(HighRiskPipeline[2], first_death), high_risk);
  std::memcpy(SlotBytes(HighRiskPipeline[2], first_death + kTenths), &kNone, sizeof kNone);
  PutTen(SlotBytes(GeneralPipeline[0], kTenths * i), general);
  PutTen(SlotBytes(GeneralPipeline[1], first_case), general);
  std::memcpy(SlotBytes(GeneralPipeline[1], first_case + kTenths), &kNone, sizeof kNone);
  PutTen(SlotBytes(GeneralPipeline[2], first_death), general);
  std::memcpy(SlotBytes(GeneralPipeline[2], first_death + kTenths), &kNone, sizeof kNone);
  return true;
}

// The step, inlined into the run's loop: a call per year would cost a tenth
// of the run. Each value of the year is worked out once and stored once.
[[gnu::always_inline]] inline void Step(int i, const RunValues& run, StepState& state) {
  const int p = i - 1;
  const ScenarioParams& par = run.Params;

  if (i >= run.FirstGrowingDelayIndex) {
    state.IncubationTenths = state.IncubationTenths * par.DelayGrowth;
    state.SurvivalTenths = state.SurvivalTenths * par.DelayGrowth;
  }

  if (run.FirstActiveIndex <= i && i <= run.LastActiveIndex) {
    const int year = Year[i];
    for (int k = 0; k < run.ActiveCount; ++k) {
      const ActiveIntervention& v = run.Active[k];
      if (v.FromYear <= year && year <= v.ToYear) {
        double& rate = v.Group == 0   ? state.HighRiskRate
                       : v.Group == 1 ? state.GeneralRate
                                      : state.CaseRate;
        rate = rate * v.Factor;
      }
    }
  }

  const int row_end = kTenths * i + kTenths;
  ClearUpTo(1, row_end, state.ValidCaseSlots);
  ClearUpTo(2, row_end, state.ValidDeathSlots);
  const double high_risk_new_cases = Tally(HighRiskPipeline, 1, i);
  const double high_risk_deaths = Tally(HighRiskPipeline, 2, i);
  const double general_new_cases = Tally(GeneralPipeline, 1, i);
  const double general_deaths = Tally(GeneralPipeline, 2, i);
  HighRiskNewCases[i] = high_risk_new_cases;
  HighRiskDeaths[i] = high_risk_deaths;
  GeneralNewCases[i] = general_new_cases;
  GeneralDeaths[i] = general_deaths;
  TotalNewCases[i] = high_risk_new_cases + general_new_cases;
  TotalDeaths[i] = high_risk_deaths + general_deaths;

  CumulativeDeaths[i] = CumulativeDeaths[p] + TotalDeaths[p];

  // The general group adds the same year's new cases, the high-risk group
  // the previous year's.
  const double high_risk_living = HighRiskNewCases[p] + HighRiskLivingCases[p] - HighRiskDeaths[p];
  const double general_living = general_new_cases + GeneralLivingCases[p] - GeneralDeaths[p];
  const double total_living = high_risk_living + general_living;
  HighRiskLivingCases[i] = high_risk_living;
  GeneralLivingCases[i] = general_living;
  TotalLivingCases[i] = total_living;

  double population = 0;
  double high_risk_pop = 0;
  double excluded_pop = 0;
  if (i <= run.LastCensusIndex) {
    population = Population[i];
    high_risk_pop = par.HighRiskShare * population;
    excluded_pop = par.ExcludedShare * population;
  } else {
    population = Population[p] * run.LastGrowth - TotalDeaths[p];
    Population[i] = population;
    const double growth = Population[p] * (run.LastGrowth - 1);
    high_risk_pop = HighRiskPop[p] + par.HighRiskShare * growth - HighRiskDeaths[p];
    excluded_pop = ExcludedPop[p] * run.LastGrowth;
  }
  HighRiskPop[i] = high_risk_pop;
  ExcludedPop[i] = excluded_pop;
  GeneralPop[i] = population - excluded_pop - high_risk_pop;

  // The floors overwrite the previous year's stored sizes.
  double high_risk_members = HighRiskPop[p];
  if (high_risk_members < 1) {
    high_risk_members = 1;
    HighRiskPop[p] = 1;
  }
  double general_members = GeneralPop[p];
  if (general_members < 1) {
    general_members = 1;
    GeneralPop[p] = 1;
  }

  const double high_risk_infected = HighRiskInfected[p];
  const double general_infected = GeneralInfected[p];
  double s = (high_risk_members - high_risk_infected) / high_risk_members;
  double high_risk_new = s * s * state.HighRiskRate * high_risk_infected;
  s = (general_members - general_infected) / general_members;
  double general_new = s * s * state.GeneralRate * general_infected;

  const double case_infections = TotalLivingCases[p] * state.CaseRate;
  CaseInfections[i] = case_infections;
  general_new = general_new + case_infections;

  general_new = Capped(general_new, general_members, general_infected);
  high_risk_new = Capped(high_risk_new, high_risk_members, high_risk_infected);
  HighRiskNewInfections[i] = high_risk_new;
  GeneralNewInfections[i] = general_new;
  TotalNewInfections[i] = general_new + high_risk_new;

  const double high_risk_now = high_risk_infected + HighRiskNewInfections[p] - HighRiskDeaths[p];
  const double general_now = general_infected + GeneralNewInfections[p] - GeneralDeaths[p];
  HighRiskInfected[i] = high_risk_now;
  GeneralInfected[i] = general_now;
  TotalInfected[i] = high_risk_now + general_now;

  // The rounded delays of the year serve both groups.
  if (!PlaceSteadily(i, high_risk_new, general_new, state)) {
    const DelaySlots at = SlotsOfDelays(i, state.IncubationTenths, state.SurvivalTenths);
    ClearBefore(1, at.cases, state.ValidCaseSlots);
    ClearBefore(2, at.deaths, state.ValidDeathSlots);
    PlaceInfections(HighRiskPipeline, i, high_risk_new, at);
    PlaceInfections(GeneralPipeline, i, general_new, at);
    // The two slots after them, as a steady placement leaves them, so that
    // the next year can be one.
    if (state.Steady) {
      ClearUpTo(1, std::min(state.ValidCaseSlots + kSteadyGap, kSlots), state.ValidCaseSlots);
      ClearUpTo(2, std::min(state.ValidDeathSlots + kSteadyGap, kSlots), state.ValidDeathSlots);
    }
  }

  const double annual_care = CareCostPerCase[i] * total_living;
  AnnualCareCost[i] = annual_care;
  double cumulative_care = CumulativeCareCost[p];
  if (cumulative_care < kCareCostCeiling) cumulative_care = cumulative_care + annual_care;
  CumulativeCareCost[i] = cumulative_care;
}

}  // namespace

void YearlyStep(int16_t i, RunValues& run) {
  StepState state = StateOf(run);
  Step(i, run, state);
  KeepState(state, run);
}

void FillPipeline(Pipeline& pipeline, int16_t i, double new_infections, double incubation_tenths,
                  double survival_tenths) {
  if (i < 0 || i > kLastIndex) return;
  PlaceInfections(pipeline, i, new_infections,
                  SlotsOfDelays(i, incubation_tenths, survival_tenths));
}

void ScanEvents() {
  FirstEvents first;
  YearEvent[0] = kNoEvent;
  for (int i = 1; i <= kLastIndex; ++i) YearEvent[i] = first.Keep(EventOf(i));
}

// Where the processor has AVX, the run is also compiled for it and chosen
// at load time: its three-operand instructions and 32-byte stores take a
// tenth fewer instructions, with the same results (AVX has no fused
// multiply-add, and each operation rounds as before).
#if defined(__x86_64__) && defined(__linux__) && !defined(__EMSCRIPTEN__) && \
    (defined(__GNUC__) || defined(__clang__))
[[gnu::target_clones("avx", "default")]]
#endif
void RunProjection() {
  const auto scenario = std::clamp<int16_t>(CurrentScenario, 0, kScenarioCount - 1);
  const RunValues run = StartProjection(LoadScenario(scenario), LoadInterventionTable(scenario));
  StepState state = StateOf(run);
  for (int i = 1; i <= kLastIndex; ++i) Step(i, run, state);
  ScanEvents();
}

void ResetProjectionState() { ClearAll(); }

}  // namespace model
