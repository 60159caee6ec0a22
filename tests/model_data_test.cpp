#include "model/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/settings.h"
#include "tests/test_support.h"

namespace {

using namespace model;

class ModelDataTest : public valm_test::ProgramTest {
 protected:
  // Every byte of the block set to a pattern no operation writes.
  static void Scribble() {
    for (std::size_t i = 0; i < settings::kSettingsBytes; ++i) {
      settings::SettingsBlock[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
    }
  }
  static std::array<uint8_t, settings::kSettingsBytes> Block() { return settings::SettingsBlock; }
  static bool SameBytes(const std::array<uint8_t, settings::kSettingsBytes>& a,
                        const std::array<uint8_t, settings::kSettingsBytes>& b, std::size_t from,
                        std::size_t count) {
    return std::equal(a.begin() + from, a.begin() + from + count, b.begin() + from);
  }
};

void ExpectStandard(const ScenarioParams& p) {
  EXPECT_NEAR(p.HighRiskShare, 0.01, 1e-12);
  EXPECT_NEAR(p.ExcludedShare, 0.25, 1e-12);
  EXPECT_NEAR(p.HighRiskRate, 1.72, 1e-11);
  EXPECT_NEAR(p.GeneralRate, 0.7, 1e-11);
}

void ExpectCommon(const ScenarioParams& p) {
  EXPECT_NEAR(p.CaseRate, 0.05, 1e-12);
  EXPECT_EQ(p.IncubationYears, 8.5);
  EXPECT_EQ(p.SurvivalYears, 1.0);
  EXPECT_NEAR(p.DelayGrowth, 1.01, 1e-11);
  EXPECT_EQ(p.CareCostBase, 150000);
  EXPECT_NEAR(p.CareCostGrowth, 1.09, 1e-11);
  EXPECT_EQ(p.StartYear, 1960);
}

TEST_F(ModelDataTest, ResettingScenarioFiveLeavesTheOthersAlone) {
  Scribble();
  SetScenarioDefaults(0, 0);
  SetScenarioDefaults(1, 1);
  const auto before = Block();
  SetScenarioDefaults(0, 5);
  const ScenarioParams p = LoadScenario(5);
  ExpectStandard(p);
  ExpectCommon(p);
  for (int16_t g = 0; g < kGroupCount; ++g) {
    for (int16_t e = 0; e < kEntriesPerGroup; ++e) {
      EXPECT_EQ(LoadIntervention(5, g, e).FromYear, 0);
    }
  }
  const std::size_t table = InterventionOffset(5, 0, 0);
  EXPECT_TRUE(
      std::all_of(settings::SettingsBlock.begin() + static_cast<std::ptrdiff_t>(table),
                  settings::SettingsBlock.begin() + static_cast<std::ptrdiff_t>(table + 150),
                  [](uint8_t b) { return b == 0; }));
  // Everything but scenario 5's record and table is as it was.
  const auto after = Block();
  EXPECT_TRUE(SameBytes(before, after, 0, ScenarioOffset(5)));
  EXPECT_TRUE(SameBytes(before, after, ScenarioOffset(6), table - ScenarioOffset(6)));
  EXPECT_TRUE(SameBytes(before, after, table + 150, settings::kSettingsBytes - table - 150));
}

TEST_F(ModelDataTest, AlternativeDefaultsAndTheDefaultInterventions) {
  SetScenarioDefaults(1, 1);
  const ScenarioParams p = LoadScenario(1);
  EXPECT_NEAR(p.HighRiskShare, 0.05, 1e-12);
  EXPECT_EQ(p.ExcludedShare, 0);
  EXPECT_NEAR(p.HighRiskRate, 1.7, 1e-11);
  EXPECT_NEAR(p.GeneralRate, 0.7, 1e-11);
  ExpectCommon(p);
  const Intervention one = LoadIntervention(1, 0, 0);
  EXPECT_EQ(one.FromYear, 1978);
  EXPECT_NEAR(one.Factor, 0.76, 1e-12);
  EXPECT_EQ(one.ToYear, 1985);

  SetScenarioDefaults(0, 0);
  const Intervention zero = LoadIntervention(0, 0, 0);
  EXPECT_EQ(zero.FromYear, 1979);
  EXPECT_EQ(zero.Factor, 0.75);
  EXPECT_EQ(zero.ToYear, 1983);
  // The variant alone decides the values; scenario 1 reset with variant 0
  // is standard but keeps its own intervention.
  SetScenarioDefaults(0, 1);
  ExpectStandard(LoadScenario(1));
  EXPECT_EQ(LoadIntervention(1, 0, 0).FromYear, 1978);
  SetScenarioDefaults(7, 3);
  EXPECT_NEAR(LoadScenario(3).HighRiskShare, 0.05, 1e-12);
  EXPECT_EQ(LoadIntervention(3, 0, 0).FromYear, 0);
}

TEST_F(ModelDataTest, RecordsSitAtTheirByteOffsets) {
  settings::SettingsBlock.fill(0);
  SetScenarioDefaults(0, 2);
  const std::size_t record = 1524 + 2 * 62;
  // CareCostBase (field 9) as 150000 in the 48-bit format, StartYear after it.
  const uint8_t cost[6] = {0x92, 0x00, 0x00, 0x00, 0x7C, 0x12};
  EXPECT_TRUE(
      std::equal(std::begin(cost), std::end(cost), settings::SettingsBlock.begin() + record + 48));
  EXPECT_EQ(settings::SettingsBlock[record + 60], 1960 & 0xFF);
  EXPECT_EQ(settings::SettingsBlock[record + 61], 1960 >> 8);
  EXPECT_EQ(settings::DecodeReal48(&settings::SettingsBlock[record + 36]), 1.0);  // SurvivalYears

  StoreIntervention(3, 1, 2, {1970, 0.5, 1975});
  const std::size_t entry = 2144 + 3 * 150 + 50 + 2 * 10;
  EXPECT_EQ(settings::GetInt16(entry), 1970);
  EXPECT_EQ(settings::DecodeReal48(&settings::SettingsBlock[entry + 2]), 0.5);
  EXPECT_EQ(settings::GetInt16(entry + 8), 1975);
  ClearIntervention(3, 1, 2);
  EXPECT_TRUE(std::all_of(settings::SettingsBlock.begin() + entry,
                          settings::SettingsBlock.begin() + entry + 10,
                          [](uint8_t b) { return b == 0; }));

  SetReportedInYear(1985, 11454);
  EXPECT_EQ(settings::GetReal(72 + 45 * 12 + 6), 11454);
  SetEditableDecadePopulation(205, 1234);
  EXPECT_EQ(settings::GetReal(66), 1234);
}

TEST_F(ModelDataTest, TypedRecordsRoundTripThroughTheBlock) {
  ScenarioParams p;
  p.HighRiskShare = 0.125;
  p.ExcludedShare = 0.5;
  p.HighRiskRate = 2.5;
  p.GeneralRate = 0.25;
  p.CaseRate = 0.0625;
  p.IncubationYears = 12;
  p.SurvivalYears = 2.5;
  p.DelayGrowth = 1.125;
  p.CareCostBase = 200000;
  p.CareCostGrowth = 1.25;
  p.StartYear = 1975;
  StoreScenario(9, p);
  const ScenarioParams q = LoadScenario(9);
  EXPECT_EQ(q.HighRiskShare, p.HighRiskShare);
  EXPECT_EQ(q.ExcludedShare, p.ExcludedShare);
  EXPECT_EQ(q.HighRiskRate, p.HighRiskRate);
  EXPECT_EQ(q.GeneralRate, p.GeneralRate);
  EXPECT_EQ(q.CaseRate, p.CaseRate);
  EXPECT_EQ(q.IncubationYears, p.IncubationYears);
  EXPECT_EQ(q.SurvivalYears, p.SurvivalYears);
  EXPECT_EQ(q.DelayGrowth, p.DelayGrowth);
  EXPECT_EQ(q.CareCostBase, p.CareCostBase);
  EXPECT_EQ(q.CareCostGrowth, p.CareCostGrowth);
  EXPECT_EQ(q.StartYear, p.StartYear);
  for (int16_t k = 0; k < kScenarioFieldCount; ++k) {
    SetScenarioValue(8, k, k + 0.5);
    EXPECT_EQ(ScenarioValue(8, k), k + 0.5);
  }

  InterventionTable table;
  table.Groups[2][4] = {2000, 1.5, 2010};
  table.Groups[0][1] = {1965, 0.25, 1966};
  StoreInterventionTable(4, table);
  const InterventionTable back = LoadInterventionTable(4);
  EXPECT_EQ(back.Groups[2][4].FromYear, 2000);
  EXPECT_EQ(back.Groups[2][4].Factor, 1.5);
  EXPECT_EQ(back.Groups[2][4].ToYear, 2010);
  EXPECT_EQ(back.Groups[0][1].ToYear, 1966);
  EXPECT_EQ(back.Groups[1][0].FromYear, 0);
}

TEST_F(ModelDataTest, IndexesOutsideTheTablesTouchNothing) {
  Scribble();
  const auto before = Block();
  SetScenarioDefaults(0, 10);
  SetScenarioDefaults(0, -1);
  StoreScenario(10, {});
  SetScenarioValue(0, 10, 1);
  SetScenarioValue(0, -1, 1);
  StoreIntervention(0, 3, 0, {1970, 1, 1980});
  StoreIntervention(0, 0, 5, {1970, 1, 1980});
  ClearIntervention(10, 0, 0);
  SetReportedInYear(1939, 5);
  SetReportedTotalBefore(2061, 5);
  SetEditableDecadePopulation(193, 5);
  SetEditableDecadePopulation(206, 5);
  EXPECT_TRUE(SameBytes(before, Block(), 0, settings::kSettingsBytes));
  EXPECT_EQ(LoadReportedCases(2061).InYear, 0);
  EXPECT_EQ(LoadReportedCases(1939).TotalBefore, 0);
  EXPECT_EQ(EditableDecadePopulation(206), 0);
  EXPECT_EQ(LoadIntervention(0, 3, 0).FromYear, 0);
}

TEST_F(ModelDataTest, FillReportedCasesStoresTheStandardTable) {
  Scribble();
  FillReportedCases();
  EXPECT_EQ(LoadReportedCases(1969).TotalBefore, 1);
  EXPECT_EQ(LoadReportedCases(1969).InYear, 1);
  for (int16_t year = 1940; year <= 1968; ++year) EXPECT_EQ(LoadReportedCases(year).InYear, 0);
  for (int16_t year = 1970; year <= 1979; ++year) {
    EXPECT_EQ(LoadReportedCases(year).TotalBefore, 0) << year;
    EXPECT_EQ(LoadReportedCases(year).InYear, 0) << year;
  }
  EXPECT_EQ(LoadReportedCases(1980).TotalBefore, 81);
  EXPECT_EQ(LoadReportedCases(1993).TotalBefore, 272333);
  EXPECT_EQ(LoadReportedCases(1993).InYear, 0);
  for (int16_t year = 1981; year <= 1993; ++year) {
    EXPECT_EQ(LoadReportedCases(year).TotalBefore,
              LoadReportedCases(year - 1).TotalBefore + LoadReportedCases(year - 1).InYear)
        << year;
  }
  for (int16_t year = 1994; year <= 2060; ++year) {
    EXPECT_EQ(LoadReportedCases(year).TotalBefore, 0) << year;
    EXPECT_EQ(LoadReportedCases(year).InYear, 0) << year;
  }
  // Only the reported-case table is written.
  EXPECT_EQ(settings::SettingsBlock[71], static_cast<uint8_t>(0xA5 ^ (71 * 7)));
  EXPECT_EQ(settings::SettingsBlock[1524], static_cast<uint8_t>(0xA5 ^ (1524 * 7)));
}

TEST(DistributedSettings, HoldsTheDefaultScenariosAndTables) {
  const std::filesystem::path file = std::filesystem::path(VALM_RUN_DIR) / "VALMOR.DTA";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::array<uint8_t, settings::kSettingsBytes + 1> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(in.gcount(), 4096);
  std::copy_n(bytes.begin(), settings::kSettingsBytes, settings::SettingsBlock.begin());

  EXPECT_EQ(settings::DefaultResultYear(), 1993);
  EXPECT_EQ(settings::ReaderColour(), 30);  // yellow on blue
  EXPECT_TRUE(
      std::all_of(bytes.begin() + 3647, bytes.begin() + 4096, [](uint8_t b) { return b == 0; }));
  for (int16_t decade = kFirstDecade; decade <= kLastDecade; ++decade) {
    EXPECT_EQ(EditableDecadePopulation(decade), DecadePopulation[decade - kFirstDecade]);
  }
  EXPECT_EQ(LoadReportedCases(1990).InYear, 41008);
  EXPECT_EQ(LoadReportedCases(1993).TotalBefore, 272333);
  EXPECT_NEAR(LoadScenario(1).HighRiskShare, 0.05, 1e-12);
  EXPECT_EQ(LoadIntervention(1, 0, 0).FromYear, 1978);
  EXPECT_EQ(LoadIntervention(0, 0, 0).FromYear, 1979);
  for (int16_t s = 2; s < kScenarioCount; ++s) {
    ExpectStandard(LoadScenario(s));
    ExpectCommon(LoadScenario(s));
    EXPECT_EQ(LoadIntervention(s, 0, 0).FromYear, 0);
  }
}

}  // namespace
