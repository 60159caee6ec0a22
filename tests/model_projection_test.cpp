#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "model/model_data.h"
#include "model/projection.h"
#include "tests/test_support.h"

namespace {

using namespace model;

class ProjectionTest : public valm_test::ProgramTest {
 protected:
  ProjectionTest() {
    for (int16_t s = 0; s < kScenarioCount; ++s) SetScenarioDefaults(s == 1 ? 1 : 0, s);
  }
  static void Run(int16_t scenario) {
    CurrentScenario = scenario;
    RunProjection();
  }
  static int Index(int year) { return year - Year[0]; }
  // The effective rates after the interventions of each step, by index.
  static std::vector<std::array<double, kGroupCount>> Rates(int16_t scenario) {
    RunValues run = StartProjection(LoadScenario(scenario), LoadInterventionTable(scenario));
    std::vector<std::array<double, kGroupCount>> rates{run.EffectiveRate};
    for (int16_t i = 1; i <= kLastIndex; ++i) {
      YearlyStep(i, run);
      rates.push_back(run.EffectiveRate);
    }
    return rates;
  }
  static std::vector<Series> AllSeries() {
    std::vector<Series> all;
    for (const SeriesInfo& s : RealSeries) all.push_back(*s.values);
    return all;
  }
};

TEST_F(ProjectionTest, PopulationHistoryOfTheStandardStartYear) {
  const RunValues run = StartProjection(LoadScenario(0), LoadInterventionTable(0));
  EXPECT_EQ(Population[0], 179324175);
  EXPECT_EQ(Population[10], 203302031);
  EXPECT_EQ(Population[20], 226545805);
  EXPECT_NEAR(Population[30], 248709873, 1e-3);
  EXPECT_EQ(run.LastCensusIndex, 30);
  EXPECT_NEAR(run.LastGrowth, 1.0093777, 1e-7);
  EXPECT_NEAR(Population[1], 179324175 * std::pow(203302031.0 / 179324175, 0.1), 1e-4);
}

TEST_F(ProjectionTest, PopulationHistoryOfOtherStartYears) {
  struct Case {
    int16_t start;
    int table_index;  // index that takes a table value exactly
    double table_value;
    int16_t last_census;
  };
  const Case cases[] = {
      {1965, 5, 203302031, 25}, {1979, 1, 226545805, 11}, {1940, 0, 131669275, 50},
      {1949, 1, 151325798, 41}, {1970, 0, 203302031, 20},
  };
  for (const Case& c : cases) {
    SetScenarioStartYear(5, c.start);
    const RunValues run = StartProjection(LoadScenario(5), LoadInterventionTable(5));
    EXPECT_EQ(Year[0], c.start);
    EXPECT_EQ(Year[100], c.start + 100);
    EXPECT_EQ(Population[c.table_index], c.table_value) << c.start;
    EXPECT_EQ(run.LastCensusIndex, c.last_census) << c.start;
    EXPECT_NEAR(Population[run.LastCensusIndex], 248709873, 1e-3) << c.start;
  }
  SetScenarioStartYear(5, 1965);
  StartProjection(LoadScenario(5), LoadInterventionTable(5));
  EXPECT_NEAR(Population[0], 190937081, 1);
  EXPECT_NEAR(Population[0], 179324175 * std::pow(203302031.0 / 179324175, 0.5), 1e-4);
}

// A stored start year outside 1940..1979 projects from the nearer of the two.
TEST_F(ProjectionTest, StartYearsOutsideTheTableProjectFromTheNearestSupportedOne) {
  const int16_t outside[] = {1939, 1930, -32768, 1980, 1985, 1990, 2050, 32767};
  for (int16_t start : outside) {
    const int16_t used = start < 1940 ? 1940 : 1979;
    SetScenarioStartYear(6, used);
    Run(6);
    const auto expected = AllSeries();
    SetScenarioStartYear(6, start);
    Run(6);
    EXPECT_EQ(Year[0], used) << start;
    EXPECT_EQ(AllSeries(), expected) << start;
  }
}

TEST_F(ProjectionTest, CareCostPerCaseRunsFromItsAnchorYear) {
  Run(0);
  const double growth = LoadScenario(0).CareCostGrowth;
  EXPECT_EQ(CareCostPerCase[33], 150000);
  EXPECT_NEAR(CareCostPerCase[0], 8730.05, 0.01);
  EXPECT_EQ(CareCostPerCase[34], 150000 * growth);
  EXPECT_EQ(CareCostPerCase[32], 150000 / growth);
  EXPECT_NEAR(CareCostPerCase[100], 150000 * std::pow(growth, 67), 1e-6 * CareCostPerCase[100]);
}

TEST_F(ProjectionTest, StartingStateAndTheFirstYears) {
  Run(0);
  EXPECT_EQ(HighRiskNewInfections[0], 1);
  EXPECT_EQ(GeneralNewInfections[0], 1);
  EXPECT_EQ(TotalNewInfections[0], 0);
  EXPECT_EQ(TotalInfected[0], 2);
  EXPECT_EQ(HighRiskInfected[0], 0);
  EXPECT_EQ(GeneralInfected[0], 0);
  EXPECT_EQ(ExcludedPop[0], 179324175 * 0.25);
  EXPECT_EQ(HighRiskPop[0] + GeneralPop[0] + ExcludedPop[0], Population[0]);
  EXPECT_EQ(TotalDeaths[0], 0);
  EXPECT_EQ(AnnualCareCost[0], 0);
  // The seeds are counted as infected from index 1 on but never progress.
  EXPECT_EQ(HighRiskNewInfections[1], 0);
  EXPECT_EQ(GeneralNewInfections[1], 0);
  EXPECT_EQ(HighRiskInfected[1], 1);
  EXPECT_EQ(GeneralInfected[1], 1);
  EXPECT_EQ(TotalInfected[1], 2);
  for (const auto& row : HighRiskPipeline[0][0]) EXPECT_EQ(row, 0);
  EXPECT_NEAR(HighRiskNewInfections[2], 1.72, 1e-5);
  EXPECT_LT(HighRiskNewInfections[2], 1.72);
  EXPECT_NEAR(GeneralNewInfections[2], 0.7, 1e-7);
  EXPECT_NEAR(TotalNewInfections[2], 2.42, 1e-5);
}

TEST_F(ProjectionTest, TheInterventionWindowCompoundsAndPersists) {
  const auto rates = Rates(0);
  const double base = LoadScenario(0).HighRiskRate;
  for (int i = 0; i <= kLastIndex; ++i) {
    const int year = 1960 + i;
    const int covered = std::clamp(year - 1978, 0, 5);
    EXPECT_EQ(rates[i][0], base * std::pow(0.75, covered)) << year;
  }
  EXPECT_NEAR(rates[Index(1983)][0], 0.4081640625, 1e-11);
  EXPECT_NEAR(rates[100][0], 0.4081640625, 1e-11);
  EXPECT_EQ(rates[100][1], LoadScenario(0).GeneralRate);
  EXPECT_EQ(rates[100][2], LoadScenario(0).CaseRate);
}

TEST_F(ProjectionTest, TheFirstFullBlownCasesComeIn1970) {
  Run(0);
  for (int i = 0; i < Index(1970); ++i) EXPECT_EQ(TotalNewCases[i], 0) << Year[i];
  const int i = Index(1970);
  // Half of the 1962 infections, 8.5 years on.
  EXPECT_NEAR(HighRiskNewCases[i], 0.86, 1e-5);
  EXPECT_NEAR(GeneralNewCases[i], 0.35, 1e-6);
  EXPECT_EQ(TotalDeaths[i], 0);
  EXPECT_NEAR(HighRiskDeaths[i + 1], 0.86, 1e-5);  // one year later
  // The general group counts the year's own new cases as living, the
  // high-risk group those of the year before.
  EXPECT_EQ(GeneralLivingCases[i], GeneralNewCases[i]);
  EXPECT_EQ(HighRiskLivingCases[i], 0);
  EXPECT_EQ(HighRiskLivingCases[i + 1], HighRiskNewCases[i] + 0 - HighRiskDeaths[i]);
  EXPECT_EQ(CumulativeDeaths[i + 2], TotalDeaths[i + 1]);
}

TEST_F(ProjectionTest, GroupsAddUpToThePopulationUntil1990) {
  for (int16_t scenario : {int16_t{0}, int16_t{1}}) {
    Run(scenario);
    for (int i = 0; i <= Index(1990); ++i) {
      EXPECT_NEAR(HighRiskPop[i] + GeneralPop[i] + ExcludedPop[i], Population[i],
                  1e-12 * Population[i])
          << Year[i];
    }
    // After 1990 the population grows by the rate of the 1980s less the deaths.
    const RunValues run = StartProjection(LoadScenario(scenario), LoadInterventionTable(scenario));
    Run(scenario);
    const int i = Index(2000);
    EXPECT_EQ(Population[i], Population[i - 1] * run.LastGrowth - TotalDeaths[i - 1]);
  }
}

TEST_F(ProjectionTest, NewInfectionsFollowTheLawUpToAQuarterOfTheUninfected) {
  SetScenarioValue(5, kHighRiskShare, 0.005);
  SetScenarioValue(5, kHighRiskRate, 5);
  SetScenarioValue(5, kGeneralRate, 5);
  Run(5);
  const ScenarioParams p = LoadScenario(5);
  int capped[2] = {0, 0};
  for (int i = 2; i <= kLastIndex; ++i) {
    struct Group {
      const Series& pop;
      const Series& infected;
      const Series& fresh;
      double rate;
      double extra;
    };
    const Group groups[] = {
        {HighRiskPop, HighRiskInfected, HighRiskNewInfections, p.HighRiskRate, 0},
        {GeneralPop, GeneralInfected, GeneralNewInfections, p.GeneralRate, CaseInfections[i]},
    };
    for (int g = 0; g < 2; ++g) {
      const Group& x = groups[g];
      const double s = (x.pop[i - 1] - x.infected[i - 1]) / x.pop[i - 1];
      const double law = s * s * x.rate * x.infected[i - 1] + x.extra;
      const double cap = std::max(0.0, 0.25 * (x.pop[i - 1] - x.infected[i - 1]));
      EXPECT_EQ(x.fresh[i], std::min(law, cap)) << g << " " << Year[i];
      if (law > cap) ++capped[g];
    }
  }
  EXPECT_GT(capped[0], 0);
  EXPECT_GT(capped[1], 0);
}

// With GeneralRate 1.4 the general group shrinks below its infected count
// after 1990; the quarter of its uninfected members is then negative and
// counts as none, so no year has negative new infections.
TEST_F(ProjectionTest, AGroupWithMoreInfectedThanMembersGetsNoNewInfections) {
  SetScenarioValue(0, kGeneralRate, 1.4);
  Run(0);
  int overrun = 0;
  for (int i = 1; i <= kLastIndex; ++i) {
    EXPECT_GE(GeneralNewInfections[i], 0) << Year[i];
    EXPECT_GE(HighRiskNewInfections[i], 0) << Year[i];
    if (GeneralInfected[i - 1] > GeneralPop[i - 1]) {
      ++overrun;
      EXPECT_EQ(GeneralNewInfections[i], 0) << Year[i];
    }
    for (const SeriesInfo& s : RealSeries) EXPECT_TRUE(std::isfinite((*s.values)[i])) << s.name;
  }
  EXPECT_GT(overrun, 0);
}

TEST_F(ProjectionTest, InterventionsScaleTheirGroupForEachCoveredYear) {
  struct Case {
    const char* what;
    std::vector<std::pair<int16_t, Intervention>> entries;  // group, entry
    int16_t group;
    std::vector<int> covered_years;
  };
  const Case cases[] = {
      {"high-risk window", {{0, {1965, 0.5, 1967}}}, 0, {1965, 1966, 1967}},
      {"general window", {{1, {1965, 0.5, 1967}}}, 1, {1965, 1966, 1967}},
      {"case window", {{2, {1965, 0.5, 1967}}}, 2, {1965, 1966, 1967}},
      {"overlapping windows multiply",
       {{1, {1970, 0.5, 1972}}, {1, {1972, 0.5, 1973}}},
       1,
       {1970, 1971, 1972, 1972, 1973}},
      {"from after to never applies", {{2, {1990, 0.5, 1980}}}, 2, {}},
      {"the start year is no step", {{0, {1960, 0.5, 1960}}}, 0, {}},
      {"to the last year", {{0, {2055, 0.5, 2060}}}, 0, {2055, 2056, 2057, 2058, 2059, 2060}},
  };
  for (const Case& c : cases) {
    SetScenarioDefaults(0, 5);
    int16_t entry = 0;
    for (const auto& [group, value] : c.entries) StoreIntervention(5, group, entry++, value);
    const auto rates = Rates(5);
    const ScenarioParams p = LoadScenario(5);
    const double base[] = {p.HighRiskRate, p.GeneralRate, p.CaseRate};
    for (int i = 0; i <= kLastIndex; ++i) {
      const int year = 1960 + i;
      const auto n = std::count_if(c.covered_years.begin(), c.covered_years.end(),
                                   [&](int y) { return y <= year; });
      for (int g = 0; g < kGroupCount; ++g) {
        const double expected = g == c.group ? base[g] * std::pow(0.5, n) : base[g];
        ASSERT_EQ(rates[i][g], expected) << c.what << ", group " << g << ", " << year;
      }
    }
  }
}

TEST_F(ProjectionTest, AnEmptyEntryNeverAppliesWhateverItsOtherFieldsHold) {
  StoreIntervention(5, 0, 0, {0, 0.5, 2060});
  StoreIntervention(5, 1, 4, {0, 0.0, 2060});
  const auto rates = Rates(5);
  EXPECT_EQ(rates[100][0], LoadScenario(5).HighRiskRate);
  EXPECT_EQ(rates[100][1], LoadScenario(5).GeneralRate);
}

TEST_F(ProjectionTest, AZeroFactorStopsItsGroupsInfections) {
  for (int16_t group = 0; group < kGroupCount; ++group) {
    SetScenarioDefaults(0, 5);
    StoreIntervention(5, group, 0, {1961, 0.0, 2060});
    Run(5);
    for (int i = 1; i <= kLastIndex; ++i) {
      // Group 1 leaves only the infections caused by full-blown cases.
      const double stopped[] = {HighRiskNewInfections[i],
                                GeneralNewInfections[i] - CaseInfections[i], CaseInfections[i]};
      ASSERT_EQ(stopped[group], 0) << group << " " << i;
    }
    EXPECT_GT(TotalNewInfections[50], 0) << group;
  }
}

TEST_F(ProjectionTest, MilestoneYearsOfTheStandardDefaults) {
  Run(0);
  std::vector<std::pair<int, int>> marked;
  for (int i = 0; i <= kLastIndex; ++i) {
    if (YearEvent[i] != 0) marked.emplace_back(Year[i], YearEvent[i]);
  }
  const std::vector<std::pair<int, int>> expected = {{1990, 2}, {2000, 3}, {2007, 4}, {2010, 7},
                                                     {2011, 5}, {2013, 9}, {2015, 1}, {2019, 6}};
  EXPECT_EQ(marked, expected);
  // 2015 passes 10^13 too, and the population falls again in 2048.
  EXPECT_LT(AnnualCareCost[Index(2014)], 1e13);
  EXPECT_GT(AnnualCareCost[Index(2015)], 1e13);
  const int i = Index(2048);
  EXPECT_TRUE(Population[i] < Population[i - 1] && Population[i - 1] > Population[i - 2]);
}

TEST_F(ProjectionTest, EventScanOrderAndFirstYearOnly) {
  Year.fill(0);
  TotalDeaths.fill(0);
  AnnualCareCost.fill(0);
  for (int i = 0; i <= kLastIndex; ++i) Population[i] = 1000 + i;
  TotalDeaths[0] = 60000;  // index 0 never has an event
  TotalDeaths[5] = 50000;
  TotalDeaths[6] = 2000000;  // past 53402 and 1000000 at once: code 2 only
  TotalDeaths[7] = 53402;
  TotalDeaths[8] = 60000;   // from exactly 53402: no crossing
  TotalDeaths[9] = 150000;  // to exactly 150000: no crossing
  TotalDeaths[10] = 0;
  TotalDeaths[11] = 300000;  // past 53402 again: its code is taken, the scan stops there
  TotalDeaths[12] = 100000;
  TotalDeaths[13] = 200000;   // past 150000 alone: code 3
  Population[20] = 900;       // falls after rising: code 1
  Population[30] = 900;       // falls again: not marked
  AnnualCareCost[40] = 2e13;  // past 10^12, 4x10^12 and 10^13: code 7
  AnnualCareCost[41] = 0;
  AnnualCareCost[42] = 5e12;  // past 10^12 again: nothing
  AnnualCareCost[43] = 2e12;
  AnnualCareCost[44] = 5e12;  // past 4x10^12 alone: code 9
  AnnualCareCost[45] = 5e13;  // past 10^13 alone: code 8
  ScanEvents();
  std::vector<std::pair<int, int>> marked;
  for (int i = 0; i <= kLastIndex; ++i) {
    if (YearEvent[i] != 0) marked.emplace_back(i, YearEvent[i]);
  }
  const std::vector<std::pair<int, int>> expected = {{6, 2},  {13, 3}, {20, 1},
                                                     {40, 7}, {44, 9}, {45, 8}};
  EXPECT_EQ(marked, expected);
}

TEST_F(ProjectionTest, PipelineFillSpreadsAYearOverItsTenthsAndDelaysIt) {
  Pipeline p{};
  FillPipeline(p, 10, 10.0, 85, 10);
  for (int t = 0; t < 10; ++t) EXPECT_EQ(p[0][10][t], 1.0);
  for (int t = 0; t < 10; ++t) {
    const int case_slot = 100 + t + 85;
    const int death_slot = case_slot + 10;
    EXPECT_EQ(p[1][case_slot / 10][case_slot % 10], 1.0) << t;
    EXPECT_EQ(p[2][death_slot / 10][death_slot % 10], 1.0) << t;
  }
  EXPECT_EQ(p[1][18][4], 0);
  EXPECT_EQ(p[1][19][5], 0);
  // Halves round away from zero.
  Pipeline q{};
  FillPipeline(q, 10, 10.0, 84.5, 9.5);
  EXPECT_EQ(q[1][18][5], 1.0);
  EXPECT_EQ(q[2][19][5], 1.0);
  // The target slot is set, not added to.
  FillPipeline(p, 11, 20.0, 75, 10);
  EXPECT_EQ(p[1][18][5], 2.0);
}

TEST_F(ProjectionTest, ProgressionsBeyondTheHorizonAreDropped) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int16_t index;
    double incubation;
    double survival;
    int cases;   // slots of stage 1 filled
    int deaths;  // slots of stage 2 filled
  };
  const Case cases[] = {
      {92, 85, 10, 5, 0},     {95, 85, 10, 0, 0},     {100, 50, 5, 0, 0},
      {50, 1.2e10, 10, 0, 0}, {50, 4e9, -4e9, 0, 10},  // the sum of the delays counts
      {50, 1e300, 10, 0, 0},  {50, inf, 10, 0, 0},    {50, std::nan(""), 10, 0, 0},
      {50, -1e10, 10, 0, 0},  {50, 85, inf, 10, 0},   {5, -100, 10, 0, 0},
  };
  for (const Case& c : cases) {
    Pipeline p{};
    FillPipeline(p, c.index, 10.0, c.incubation, c.survival);
    int filled[3] = {0, 0, 0};
    for (int stage = 0; stage < 3; ++stage) {
      for (const auto& row : p[stage]) {
        filled[stage] += static_cast<int>(std::count(row.begin(), row.end(), 1.0));
      }
    }
    EXPECT_EQ(filled[0], 10);
    EXPECT_EQ(filled[1], c.cases) << c.index << " " << c.incubation;
    EXPECT_EQ(filled[2], c.deaths) << c.index << " " << c.incubation << " " << c.survival;
  }
}

// Start 1979, 15 years and a growth of 1.2: the delays pass what 32 bits
// hold (about 1.2e10 tenths); such progressions simply fall beyond the end.
TEST_F(ProjectionTest, DelaysBeyondThirtyTwoBitsFallBeyondTheHorizon) {
  SetScenarioStartYear(5, 1979);
  SetScenarioValue(5, kIncubationYears, 15);
  SetScenarioValue(5, kDelayGrowth, 1.2);
  RunValues run = StartProjection(LoadScenario(5), LoadInterventionTable(5));
  for (int16_t i = 1; i <= kLastIndex; ++i) YearlyStep(i, run);
  EXPECT_GT(run.IncubationTenths, 1e10);
  // Only the infections of the first years progress within the horizon.
  double early_infections = 0;
  for (int i = 1; i < 10; ++i) early_infections += TotalNewInfections[i];
  double cases = 0;
  for (double c : TotalNewCases) cases += c;
  EXPECT_GT(cases, 0);
  EXPECT_LE(cases, early_infections * (1 + 1e-12));
  for (const SeriesInfo& s : RealSeries) {
    for (double v : *s.values) EXPECT_TRUE(std::isfinite(v)) << s.name;
  }
}

TEST_F(ProjectionTest, EveryRunStartsFromClearedSeries) {
  Run(0);
  const auto first = AllSeries();
  const auto events = YearEvent;
  SetScenarioValue(7, kHighRiskRate, 5);
  SetScenarioValue(7, kIncubationYears, 5);
  SetScenarioValue(7, kSurvivalYears, 3);
  SetScenarioStartYear(7, 1940);
  Run(7);
  Run(0);
  EXPECT_EQ(AllSeries(), first);
  EXPECT_EQ(YearEvent, events);
}

// Figures from a separate computation of the model's steps, written apart
// from this program and from tests/model_reference.py, to 1e-9 relative
// (near zero 1e-6): the two default scenarios and one with floors (its
// general group is floored at 1 from 2002 on), caps below zero and
// interventions on groups 1 and 2.
// A group size below 1 is raised to 1 where it is stored, and the new
// infections are worked out from the raised size.
TEST_F(ProjectionTest, TheFloorsOverwriteThePreviousYearsSizes) {
  RunValues run = StartProjection(LoadScenario(5), LoadInterventionTable(5));
  HighRiskPop[0] = 0.25;
  GeneralPop[0] = -7;
  YearlyStep(1, run);
  EXPECT_EQ(HighRiskPop[0], 1);
  EXPECT_EQ(GeneralPop[0], 1);
  EXPECT_GT(HighRiskPop[1], 1);  // index 1 is not touched until step 2

  // Half a member infected out of a group of 0.75, raised to 1: the law
  // gives 0.5 x 0.5 x 1.72 x 0.5 = 0.215, capped at 0.25 x (1 - 0.5).
  HighRiskPop[1] = 0.75;
  HighRiskInfected[1] = 0.5;
  YearlyStep(2, run);
  EXPECT_EQ(HighRiskPop[1], 1);
  EXPECT_DOUBLE_EQ(HighRiskNewInfections[2], 0.125);
}

// The running care-cost total takes the year's cost while it is below
// 10^36 and keeps its value from then on.
TEST_F(ProjectionTest, TheCareCostTotalStopsAtItsCeiling) {
  RunValues run = StartProjection(LoadScenario(0), LoadInterventionTable(0));
  for (int i = 41; i <= 44; ++i) CareCostPerCase[i] = 1e31;
  for (int16_t i = 1; i <= 40; ++i) YearlyStep(i, run);
  CumulativeCareCost[40] = 9e35;
  YearlyStep(41, run);
  ASSERT_GT(AnnualCareCost[41], 1e35);
  EXPECT_EQ(CumulativeCareCost[41], 9e35 + AnnualCareCost[41]);
  YearlyStep(42, run);
  EXPECT_GT(AnnualCareCost[42], 0);
  EXPECT_EQ(CumulativeCareCost[42], CumulativeCareCost[41]);
  // Exactly 10^36 has reached the ceiling.
  CumulativeCareCost[42] = 1e36;
  YearlyStep(43, run);
  EXPECT_EQ(CumulativeCareCost[43], 1e36);
}

TEST_F(ProjectionTest, SelectedYearsMatchAnIndependentComputation) {
  struct Row {
    int year;
    // Population, GeneralPop, HighRiskLivingCases, GeneralLivingCases,
    // TotalInfected, TotalDeaths, CumulativeDeaths, CumulativeCareCost
    std::array<double, 8> values;
  };
  struct Case {
    const char* what;
    int16_t scenario;
    std::vector<Row> rows;
  };
  // Scenario 5: start 1945, high shares and rates, short delays.
  SetScenarioStartYear(5, 1945);
  SetScenarioValue(5, kHighRiskShare, 0.4);
  SetScenarioValue(5, kExcludedShare, 0.5);
  SetScenarioValue(5, kHighRiskRate, 5);
  SetScenarioValue(5, kGeneralRate, 5);
  SetScenarioValue(5, kCaseRate, 1);
  SetScenarioValue(5, kIncubationYears, 5);
  SetScenarioValue(5, kSurvivalYears, 0.5);
  StoreIntervention(5, 1, 0, {1950, 0.8, 1960});
  StoreIntervention(5, 2, 3, {1955, 0.5, 1956});
  StoreIntervention(5, 0, 4, {1970, 1.3, 1960});  // reversed: never applies
  const Case cases[] = {
      {"standard",
       0,
       {{1975,
         {214609464.54206052, 158811003.76112369, 11.660110086240062, 5.1974996147421431,
          5708.278725747311, 13.75660996616708, 15.366757994302976, 1100931.8685891235}},
        {1993,
         {255550858.59319055, 189267174.55278182, 76992.28374074593, 4164.7917248371023,
          1469850.0962356781, 68266.580924833892, 366173.2068952556, 54767383513.748779}},
        {2015,
         {301622846.63232476, 222256390.38510373, 56226.388842480068, 10361254.719024383,
          174021465.38850972, 3913592.7072792333, 12075285.583821386, 32127225606445.391}},
        {2060,
         {122406122.29431832, 2543244.4110136852, 25329.24973892108, 831002.27014640975,
          2660693.8145247768, 318287.70524428051, 260240351.45626757, 2362126749268809}}}},
      {"alternative",
       1,
       {{1985,
         {237369286.9564904, 225500822.60866317, 6832.2056906075177, 249.04231923067135,
          371034.97322305123, 6933.0628652102087, 7850.7044379010331, 1047151070.2141976}},
        {2030,
         {96245532.590272486, 85765794.107250467, 465807.14682493912, 18258122.323697805,
          80581898.239530459, 7999933.6999137895, 249330587.29543856, 1240307953871457}}}},
      {"edited",
       5,
       {{1955,
         {164731217.08579278, 16473121.708564296, 14.999996505713096, 58.999915608112282,
          7726.5345117927773, 79.499936318887393, 49.999980794016757, 671724.04933177028}},
        {1968,
         {198262757.47395658, 19826275.747377634, 6663683.4948047176, 17560.866169556302,
          57564847.405367926, 14875422.492362227, 14671053.813361177, 177614119032.28522}},
        {2000,
         {154930326.32357097, 1551131.9573093951, 2549936.6375711188, 1367735.8243737619,
          16365989.626587588, 5092630.6103764884, 370661133.66737163, 24527669227454.285}},
        {2020,
         {159370142.71329644, 1, 335729.13269991335, 0, 4329859.6860279674, 504259.77940850199,
          394675504.46111935, 32227137691170.258}},
        {2045,
         {185907218.4365277, -30937961.561746076, 512471.97786721494, 0, 6320941.5073335888,
          576827.77306419145, 408399659.76109523, 97685889245758.031}}}},
  };
  const Series* const shown[] = {&Population,         &GeneralPop,        &HighRiskLivingCases,
                                 &GeneralLivingCases, &TotalInfected,     &TotalDeaths,
                                 &CumulativeDeaths,   &CumulativeCareCost};
  for (const Case& c : cases) {
    Run(c.scenario);
    for (const Row& row : c.rows) {
      for (std::size_t k = 0; k < row.values.size(); ++k) {
        const double got = (*shown[k])[Index(row.year)];
        const double want = row.values[k];
        EXPECT_NEAR(got, want, std::max(1e-9 * std::fabs(want), 1e-6))
            << c.what << ", " << row.year << ", value " << k;
      }
    }
  }
  // The milestones of the other two cases.
  const std::vector<std::pair<int, int>> expected[] = {
      {{1992, 2}, {2003, 3}, {2006, 4}, {2010, 7}, {2011, 5}, {2013, 9}, {2015, 1}, {2019, 6}},
      {{1962, 2}, {1963, 3}, {1964, 4}, {1965, 5}, {1968, 6}, {1991, 1}, {2027, 7}, {2041, 9}},
  };
  const int16_t scenarios[] = {1, 5};
  for (int k = 0; k < 2; ++k) {
    Run(scenarios[k]);
    std::vector<std::pair<int, int>> marked;
    for (int i = 0; i <= kLastIndex; ++i) {
      if (YearEvent[i] != 0) marked.emplace_back(Year[i], YearEvent[i]);
    }
    EXPECT_EQ(marked, expected[k]) << scenarios[k];
  }
}

TEST_F(ProjectionTest, TheAlternativeDefaultsProject) {
  Run(1);
  const auto rates = Rates(1);
  EXPECT_EQ(ExcludedPop[50], 0);
  EXPECT_NEAR(rates[Index(1985)][0], 1.7 * std::pow(0.76, 8), 1e-10);
  EXPECT_EQ(rates[Index(1977)][0], LoadScenario(1).HighRiskRate);
  for (int i = 0; i <= Index(1990); ++i) {
    EXPECT_NEAR(HighRiskPop[i], 0.05 * Population[i], 1e-9 * Population[i]);
  }
  EXPECT_EQ(TotalNewCases[Index(1969)], 0);
  EXPECT_GT(TotalNewCases[Index(1970)], 0);
}

}  // namespace
