// What a run leaves behind when it clears only what it reads, and the
// rounding and slot arithmetic of the pipeline fill against the rule
// written out tenth by tenth.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "model/model_data.h"
#include "model/projection.h"
#include "tests/test_support.h"

namespace {

using namespace model;

constexpr double kInf = std::numeric_limits<double>::infinity();

class PipelineTest : public valm_test::ProgramTest {
 protected:
  PipelineTest() {
    for (int16_t s = 0; s < kScenarioCount; ++s) SetScenarioDefaults(s == 1 ? 1 : 0, s);
  }
  static void Run(int16_t scenario) {
    CurrentScenario = scenario;
    RunProjection();
  }
  // Everything a run leaves: the series with the calendar and the events,
  // and both pipelines.
  struct Left {
    ProjectionSeries series;
    Pipeline high_risk;
    Pipeline general;
  };
  static Left Taken() { return {Projected, HighRiskPipeline, GeneralPipeline}; }
  static bool Same(const Left& a, const Left& b) {
    // Bit for bit, so that a NaN left behind shows too.
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

// Runs with other delays, start years and settings-file values before a
// run must not leave a slot or an entry behind: the run ends as it ends
// after a full reset.
TEST_F(PipelineTest, ARunLeavesNothingOfTheRunsBeforeIt) {
  struct Before {
    const char* what;
    int16_t field;
    double value;
    int16_t start_year;
  };
  const Before befores[] = {
      {"short delays", kIncubationYears, 5, 1960},
      {"long delays growing fast", kDelayGrowth, 1.2, 1979},
      {"delays shrinking (a settings file)", kDelayGrowth, 0.9, 1960},
      {"negative delays (a settings file)", kIncubationYears, -3, 1940},
      {"delays beyond the horizon", kIncubationYears, 1e12, 1960},
      {"infinite delays", kSurvivalYears, kInf, 1970},
  };
  for (int16_t scenario : {int16_t{0}, int16_t{1}}) {
    ResetProjectionState();
    Run(scenario);
    const Left clean = Taken();
    for (const Before& b : befores) {
      SetScenarioDefaults(0, 7);
      SetScenarioValue(7, b.field, b.value);
      SetScenarioStartYear(7, b.start_year);
      Run(7);
      Run(scenario);
      EXPECT_TRUE(Same(Taken(), clean)) << b.what << ", then scenario " << scenario;
    }
  }
}

// A run from values no earlier run has left: shrinking and negative delays
// set slots behind those already placed, and the tally still reads only
// what this run placed.
TEST_F(PipelineTest, OddDelaysGiveTheSameRunWhateverCameBefore) {
  SetScenarioValue(6, kDelayGrowth, 0.8);
  SetScenarioValue(6, kIncubationYears, 9);
  SetScenarioValue(5, kIncubationYears, -0.3);
  SetScenarioValue(5, kSurvivalYears, -0.2);
  for (int16_t odd : {int16_t{5}, int16_t{6}}) {
    ResetProjectionState();
    Run(odd);
    const Left clean = Taken();
    Run(0);
    Run(odd);
    EXPECT_TRUE(Same(Taken(), clean)) << odd;
  }
}

// A whole run against its years placed one by one with FillPipeline, each
// with its own delays (growing from 1980 on): the run's pipelines hold
// exactly those placements, later ones over earlier ones, and zeros
// everywhere else, whether a year's slots follow the last year's closely,
// skip several slots, or reach past the horizon. Each run follows one with
// other delays, so that a slot it should have cleared would show.
TEST_F(PipelineTest, ARunHoldsEachYearPlacedWithItsOwnDelays) {
  struct Case {
    const char* what;
    double incubation_years;
    double survival_years;
    double growth;
    int16_t start_year;
  };
  const Case cases[] = {
      {"the standard delays", 8.5, 1, 1.01, 1960},
      {"delays that do not grow", 8.5, 1, 1, 1960},
      {"short delays from the earliest start", 5, 0.5, 1.01, 1940},
      {"long delays growing fast: slots skipped every year", 15, 3, 1.2, 1979},
      {"delays growing by about two tenths a year", 10, 2.5, 1.02, 1965},
      {"delays that pass the horizon early", 15, 3, 1.05, 1979},
  };
  for (const Case& c : cases) {
    SetScenarioDefaults(0, 7);
    SetScenarioValue(7, kIncubationYears, 5);
    SetScenarioValue(7, kSurvivalYears, 3);
    SetScenarioValue(7, kDelayGrowth, 1.2);
    Run(7);
    SetScenarioValue(4, kIncubationYears, c.incubation_years);
    SetScenarioValue(4, kSurvivalYears, c.survival_years);
    SetScenarioValue(4, kDelayGrowth, c.growth);
    SetScenarioStartYear(4, c.start_year);
    Run(4);
    const ScenarioParams params = LoadScenario(4);
    Pipeline high_risk{};
    Pipeline general{};
    double incubation = params.IncubationYears * 10;
    double survival = params.SurvivalYears * 10;
    for (int16_t i = 1; i <= kLastIndex; ++i) {
      if (Year[i] >= 1980) {
        incubation *= params.DelayGrowth;
        survival *= params.DelayGrowth;
      }
      FillPipeline(high_risk, i, HighRiskNewInfections[i], incubation, survival);
      FillPipeline(general, i, GeneralNewInfections[i], incubation, survival);
    }
    EXPECT_TRUE(HighRiskPipeline == high_risk) << c.what;
    EXPECT_TRUE(GeneralPipeline == general) << c.what;
  }
}

TEST(RoundHalfAway, IsStdRoundBitForBit) {
  const double cases[] = {
      0.0,
      -0.0,
      0.3,
      -0.3,
      0.5,
      -0.5,
      1.5,
      2.5,
      -2.5,
      84.5,
      85.85,
      0.49999999999999994,  // just below a half: adding 0.5 would round up
      -0.49999999999999994,
      4503599627370495.5,  // the last half below 2^52
      -4503599627370495.5,
      4503599627370496.0,
      9007199254740993.0,
      1e300,
      -1e300,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      kInf,
      -kInf,
  };
  for (double x : cases) {
    EXPECT_EQ(std::bit_cast<uint64_t>(RoundHalfAway(x)), std::bit_cast<uint64_t>(std::round(x)))
        << x;
  }
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""))));
}

// The fill against the rule as stated: for each tenth t, slot 10 i + t + d1
// for the case and d2 more for the death, d1 and d2 the rounded delays,
// kept when the slot lies in the horizon. Delays near the limits of the
// whole-number arithmetic, halves, negatives and values beyond any slot;
// not two huge delays of opposite sign, whose sum the rule leaves to the
// rounding of the arithmetic.
TEST(FillPipeline, MatchesTheTenthByTenthRule) {
  const double delays[] = {0,
                           0.5,
                           84.5,
                           85.4999,
                           99.5,
                           -0.5,
                           -7,
                           -9.5,
                           -15,
                           536870911.5,
                           536870912,
                           1e15,
                           9.2233720368547758e18,
                           1e300,
                           kInf,
                           -kInf};
  const int16_t indexes[] = {0, 1, 50, 91, 100};
  for (int16_t i : indexes) {
    for (double incubation : delays) {
      for (double survival : delays) {
        if (std::fabs(incubation) > 1e16 && std::fabs(survival) > 1e16) continue;
        Pipeline got{};
        FillPipeline(got, i, 10.0, incubation, survival);
        Pipeline want{};
        for (int t = 0; t < kTenths; ++t) want[0][i][t] = 1.0;
        // Slots as long doubles, which hold every sum here that can land.
        const long double d1 = std::round(static_cast<long double>(incubation));
        const long double d2 = std::round(static_cast<long double>(survival));
        for (int t = 0; t < kTenths; ++t) {
          const long double case_slot = 10.0L * i + t + d1;
          const long double death_slot = case_slot + d2;
          for (auto [stage, slot] : {std::pair{1, case_slot}, std::pair{2, death_slot}}) {
            if (slot >= 0 && slot < kSlots) {
              const auto s = static_cast<int>(slot);
              want[stage][s / kTenths][s % kTenths] = 1.0;
            }
          }
        }
        ASSERT_TRUE(got == want) << "index " << i << ", delays " << incubation << " and "
                                 << survival;
      }
    }
  }
}

}  // namespace
