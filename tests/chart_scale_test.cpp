// The scale both the chart screen and valm-project's plots draw with: which
// kind fits a series, the axis and the top that hold every value, labels at
// round values in one notation, and values no scale can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "charts/scale.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest cost of care in the year of a damaged settings file.
constexpr double kDamagedPeak = 1.77e308;

TEST(ChartScale, LogarithmicOnlyWhereThePositiveValuesSpanMoreThanAHundredTimes) {
  struct Case {
    std::vector<double> values;
    bool logarithmic;
  };
  const std::vector<Case> cases = {
      {{1, 50}, false},  // between 10x and 100x: linear
      {{2, 20, 150}, false},
      {{1, 100}, false},
      {{1, 101}, true},
      {{0, 0, 3, 5000}, true},       // zeros are not part of the span
      {{-1e6, 1, 50}, false},        // nor are negatives
      {{kNaN, kInf, 1, 50}, false},  // nor values that cannot be drawn
      {{1, kDamagedPeak}, false},
      {{0, 0}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charts::ChoosesLogarithmic(c.values), c.logarithmic)
        << ::testing::PrintToString(c.values);
  }
}

// Every series, however damaged, gets a finite scale with a bounded number of
// labels that holds each drawable value between its axis and its top.
TEST(ChartScale, EveryDrawableValueLiesBetweenTheAxisAndTheTopLabel) {
  const std::vector<std::vector<double>> series = {
      {0, 1, 2, 3},
      {179324175, 250000000, 301853411},
      {0.3},
      {0, 0, 0},
      {},
      {kNaN, kNaN},
      {-kInf, kInf},
      {-5, 12},
      {1, 1e8},
      {4e12, 9.6e13},
      {1e3, 1.1e23},
      {1e299, 3e299, kDamagedPeak, kNaN},
      {1e-9, 2e-9},
      {1, 1000.0000010654333},  // just past a power of ten
      {0.0999999999, 5},        // just under one
      {-2.07e-255, 3},          // tiny ones as zero
      {5.05e-321},              // subnormal: as zero
      {1e-310, 3, 1e-300},
      {-1e300, 1e300},
      {1.4955675700775981e14, 9.9999999999999982},  // a rounding under a raised axis
  };
  for (const auto& values : series) {
    for (bool logarithmic : {false, true}) {
      for (int max_labels : {5, 9, 11}) {
        const charts::Scale scale = charts::FitScale(values, logarithmic, max_labels);
        const std::string what = ::testing::PrintToString(values) +
                                 (logarithmic ? " log " : " linear ") + std::to_string(max_labels);
        ASSERT_TRUE(std::isfinite(scale.low) && std::isfinite(scale.high)) << what;
        ASSERT_LT(scale.low, scale.high) << what;
        ASSERT_GE(scale.labels.size(), 2u) << what;
        EXPECT_LE(scale.labels.size(), static_cast<std::size_t>(max_labels)) << what;
        EXPECT_EQ(scale.labels.front(), scale.low) << what;
        EXPECT_EQ(scale.labels.back(), scale.high) << what;
        EXPECT_TRUE(std::is_sorted(scale.labels.begin(), scale.labels.end())) << what;
        for (double v : values) {
          if (!charts::Drawable(v, logarithmic)) {
            EXPECT_TRUE(std::isnan(scale.Fraction(v))) << what << " " << v;
            continue;
          }
          EXPECT_LE(v, scale.high) << what;
          const double fraction = scale.Fraction(v);
          // Far under the top of a logarithmic scale a value stands under
          // its axis, as zero does; a rounding under it, on it.
          if (logarithmic && v < scale.low) {
            EXPECT_LT(v, scale.high * 1e-11) << what;
            EXPECT_TRUE(std::isnan(fraction) || fraction == 0) << what << " " << v;
            continue;
          }
          EXPECT_GE(fraction, 0.0) << what << " " << v;
          EXPECT_LE(fraction, 1.0) << what << " " << v;
        }
      }
    }
  }
}

TEST(ChartScale, StepsAreRoundAndEven) {
  struct Case {
    std::vector<double> values;
    bool logarithmic;
    std::vector<double> labels;
  };
  const std::vector<Case> cases = {
      {{0, 301853411}, false, {0, 5e7, 1e8, 1.5e8, 2e8, 2.5e8, 3e8, 3.5e8}},
      {{3, 7}, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {{0, 22}, false, {0, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20, 22.5}},
      {{-5, 12}, false, {-6, -4, -2, 0, 2, 4, 6, 8, 10, 12}},
      {{1, 9.9e7}, true, {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8}},
      // More powers of ten than rows: every second, the top one labelled.
      {{1, 1.1e13}, true, {1, 1e2, 1e4, 1e6, 1e8, 1e10, 1e12, 1e14}},
      {{5, 5}, true, {1, 10}},
  };
  for (const Case& c : cases) {
    const charts::Scale scale = charts::FitScale(c.values, c.logarithmic, 10);
    ASSERT_EQ(scale.labels.size(), c.labels.size()) << ::testing::PrintToString(scale.labels);
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_NEAR(scale.labels[k], c.labels[k], 1e-9 * std::fabs(c.labels[k]))
          << ::testing::PrintToString(scale.labels);
    }
  }
}

// One notation on an axis: round thousands, millions, billions and
// trillions in words, or powers of ten throughout where the axis reaches
// past a thousand trillions.
TEST(ChartScale, LabelsKeepOneNotationOnAnAxis) {
  struct Case {
    double top;  // the series' largest value
    bool logarithmic;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {7, false, {"0", "1", "2", "3", "4", "5", "6", "7"}},
      {22, false, {"0", "2.5", "5", "7.5", "10", "12.5", "15", "17.5", "20", "22.5"}},
      {3.4e8, false, {"0", "50M", "100M", "150M", "200M", "250M", "300M", "350M"}},
      {9.9e7, true, {"1", "10", "100", "1k", "10k", "100k", "1M", "10M", "100M"}},
      {1.1e13, true, {"1", "100", "10k", "1M", "100M", "10B", "1T", "100T"}},
      {9.6e14,
       false,
       {"0", "100T", "200T", "300T", "400T", "500T", "600T", "700T", "800T", "900T", "1,000T"}},
      {1.1e23, true, {"1E10", "1E12", "1E14", "1E16", "1E18", "1E20", "1E22", "1E24"}},
      {2.2e16,
       false,
       {"0", "2.5E15", "5E15", "7.5E15", "1E16", "1.25E16", "1.5E16", "1.75E16", "2E16",
        "2.25E16"}},
  };
  for (const Case& c : cases) {
    const charts::Scale scale = charts::FitScale(std::vector<double>{1, c.top}, c.logarithmic,
                                                 c.labels.size() < 10 ? 10 : 11);
    std::vector<std::string> labels;
    for (double v : scale.labels) labels.push_back(scale.Label(v));
    EXPECT_EQ(labels, c.labels) << c.top;
    for (const std::string& label : labels) EXPECT_LE(label.size(), 8u) << label;
  }
}

TEST(ChartScale, ValuesNoScaleHoldsAreCountedAndPlacedNowhere) {
  const std::vector<double> values = {1, kNaN, 5, kInf, -kInf, kDamagedPeak, 0, -3, 1e300, 1e99};
  EXPECT_EQ(charts::CountUndrawable(values), 5);
  for (bool logarithmic : {false, true}) {
    const charts::Scale scale = charts::FitScale(values, logarithmic, 9);
    for (double v : {kNaN, kInf, -kInf, kDamagedPeak, 1e300}) {
      EXPECT_TRUE(std::isnan(scale.Fraction(v)));
    }
    EXPECT_LE(scale.Fraction(1e99), 1);
    EXPECT_DOUBLE_EQ(scale.Fraction(scale.low), 0);
    EXPECT_DOUBLE_EQ(scale.Fraction(scale.high), 1);
  }
  // Zero and below stand under a logarithmic axis: no fault, no place.
  const charts::Scale log = charts::FitScale(values, true, 9);
  EXPECT_TRUE(std::isnan(log.Fraction(0)));
  EXPECT_TRUE(std::isnan(log.Fraction(-3)));
}

}  // namespace
