#include "model/model_data.h"

#include <algorithm>

#include "settings/settings.h"

namespace model {

int16_t CurrentScenario = 0;
int16_t ResultYear = 0;
int16_t ResultIndex = 0;

namespace {

using settings::kFactorOffset;
using settings::kInterventionBytes;
using settings::kInterventionTableBytes;
using settings::kRealBytes;
using settings::kReportedCaseBytes;
using settings::kScenarioBytes;
using settings::kStartYearOffset;
using settings::kToYearOffset;
constexpr std::size_t kGroupBytes = kEntriesPerGroup * kInterventionBytes;

bool ValidScenario(int16_t scenario) { return scenario >= 0 && scenario < kScenarioCount; }
bool ValidEntry(int16_t group, int16_t entry) {
  return group >= 0 && group < kGroupCount && entry >= 0 && entry < kEntriesPerGroup;
}
bool ValidField(int16_t field) { return field >= 0 && field < kScenarioFieldCount; }
bool ValidReportedYear(int16_t year) {
  return year >= kFirstReportedYear && year <= kLastReportedYear;
}
bool ValidDecade(int16_t decade) { return decade >= kFirstDecade && decade <= kLastDecade; }

std::size_t FieldOffset(int16_t scenario, int16_t field) {
  return ScenarioOffset(scenario) + static_cast<std::size_t>(field) * kRealBytes;
}

}  // namespace

// Out-of-range indexes are the caller's fault; they are brought to the
// nearest record so that nothing outside the block is ever touched.
std::size_t ScenarioOffset(int16_t scenario) {
  const auto s = std::clamp<int16_t>(scenario, 0, kScenarioCount - 1);
  return settings::kScenariosOffset + static_cast<std::size_t>(s) * kScenarioBytes;
}

std::size_t InterventionOffset(int16_t scenario, int16_t group, int16_t entry) {
  const auto s = std::clamp<int16_t>(scenario, 0, kScenarioCount - 1);
  const auto g = std::clamp<int16_t>(group, 0, kGroupCount - 1);
  const auto e = std::clamp<int16_t>(entry, 0, kEntriesPerGroup - 1);
  return settings::kInterventionsOffset + static_cast<std::size_t>(s) * kInterventionTableBytes +
         static_cast<std::size_t>(g) * kGroupBytes +
         static_cast<std::size_t>(e) * kInterventionBytes;
}

std::size_t ReportedCasesOffset(int16_t year) {
  const auto y = std::clamp<int16_t>(year, kFirstReportedYear, kLastReportedYear);
  return settings::kReportedCasesOffset +
         static_cast<std::size_t>(y - kFirstReportedYear) * kReportedCaseBytes;
}

// A projection reads the whole record each run: its fields are read in one
// pass from the record's bytes.
ScenarioParams LoadScenario(int16_t scenario) {
  ScenarioParams p;
  if (!ValidScenario(scenario)) return p;
  const auto real = [scenario](int16_t field) {
    return settings::GetReal(FieldOffset(scenario, field));
  };
  p.HighRiskShare = real(kHighRiskShare);
  p.ExcludedShare = real(kExcludedShare);
  p.HighRiskRate = real(kHighRiskRate);
  p.GeneralRate = real(kGeneralRate);
  p.CaseRate = real(kCaseRate);
  p.IncubationYears = real(kIncubationYears);
  p.SurvivalYears = real(kSurvivalYears);
  p.DelayGrowth = real(kDelayGrowth);
  p.CareCostBase = real(kCareCostBase);
  p.CareCostGrowth = real(kCareCostGrowth);
  p.StartYear = settings::GetInt16(ScenarioOffset(scenario) + kStartYearOffset);
  return p;
}

void StoreScenario(int16_t scenario, const ScenarioParams& p) {
  if (!ValidScenario(scenario)) return;
  SetScenarioValue(scenario, kHighRiskShare, p.HighRiskShare);
  SetScenarioValue(scenario, kExcludedShare, p.ExcludedShare);
  SetScenarioValue(scenario, kHighRiskRate, p.HighRiskRate);
  SetScenarioValue(scenario, kGeneralRate, p.GeneralRate);
  SetScenarioValue(scenario, kCaseRate, p.CaseRate);
  SetScenarioValue(scenario, kIncubationYears, p.IncubationYears);
  SetScenarioValue(scenario, kSurvivalYears, p.SurvivalYears);
  SetScenarioValue(scenario, kDelayGrowth, p.DelayGrowth);
  SetScenarioValue(scenario, kCareCostBase, p.CareCostBase);
  SetScenarioValue(scenario, kCareCostGrowth, p.CareCostGrowth);
  SetScenarioStartYear(scenario, p.StartYear);
}

double ScenarioValue(int16_t scenario, int16_t field) {
  if (!ValidScenario(scenario) || !ValidField(field)) return 0;
  return settings::GetReal(FieldOffset(scenario, field));
}

void SetScenarioValue(int16_t scenario, int16_t field, double value) {
  if (!ValidScenario(scenario) || !ValidField(field)) return;
  settings::SetReal(FieldOffset(scenario, field), value);
}

int16_t ScenarioStartYear(int16_t scenario) {
  if (!ValidScenario(scenario)) return 0;
  return settings::GetInt16(ScenarioOffset(scenario) + kStartYearOffset);
}

void SetScenarioStartYear(int16_t scenario, int16_t year) {
  if (!ValidScenario(scenario)) return;
  settings::SetInt16(ScenarioOffset(scenario) + kStartYearOffset, year);
}

Intervention LoadIntervention(int16_t scenario, int16_t group, int16_t entry) {
  Intervention v;
  if (!ValidScenario(scenario) || !ValidEntry(group, entry)) return v;
  const std::size_t at = InterventionOffset(scenario, group, entry);
  v.FromYear = settings::GetInt16(at);
  v.Factor = settings::GetReal(at + kFactorOffset);
  v.ToYear = settings::GetInt16(at + kToYearOffset);
  return v;
}

void StoreIntervention(int16_t scenario, int16_t group, int16_t entry,
                       const Intervention& entry_value) {
  if (!ValidScenario(scenario) || !ValidEntry(group, entry)) return;
  const std::size_t at = InterventionOffset(scenario, group, entry);
  settings::SetInt16(at, entry_value.FromYear);
  settings::SetReal(at + kFactorOffset, entry_value.Factor);
  settings::SetInt16(at + kToYearOffset, entry_value.ToYear);
}

void ClearIntervention(int16_t scenario, int16_t group, int16_t entry) {
  if (!ValidScenario(scenario) || !ValidEntry(group, entry)) return;
  const std::size_t at = InterventionOffset(scenario, group, entry);
  std::fill_n(settings::SettingsBlock.begin() + static_cast<std::ptrdiff_t>(at), kInterventionBytes,
              uint8_t{0});
}

// A projection reads the whole table each run; its entries lie one after
// another, group by group, so they are read in one pass.
InterventionTable LoadInterventionTable(int16_t scenario) {
  InterventionTable table;
  if (!ValidScenario(scenario)) return table;
  std::size_t at = InterventionOffset(scenario, 0, 0);
  for (auto& group : table.Groups) {
    for (Intervention& v : group) {
      v.FromYear = settings::GetInt16(at);
      v.Factor = settings::GetReal(at + kFactorOffset);
      v.ToYear = settings::GetInt16(at + kToYearOffset);
      at += kInterventionBytes;
    }
  }
  return table;
}

void StoreInterventionTable(int16_t scenario, const InterventionTable& table) {
  for (int16_t g = 0; g < kGroupCount; ++g) {
    for (int16_t e = 0; e < kEntriesPerGroup; ++e) {
      StoreIntervention(scenario, g, e, table.Groups[g][e]);
    }
  }
}

ReportedCaseRecord LoadReportedCases(int16_t year) {
  ReportedCaseRecord r;
  if (!ValidReportedYear(year)) return r;
  const std::size_t at = ReportedCasesOffset(year);
  r.TotalBefore = settings::GetReal(at);
  r.InYear = settings::GetReal(at + kRealBytes);
  return r;
}

void StoreReportedCases(int16_t year, const ReportedCaseRecord& record) {
  SetReportedTotalBefore(year, record.TotalBefore);
  SetReportedInYear(year, record.InYear);
}

void SetReportedTotalBefore(int16_t year, double value) {
  if (!ValidReportedYear(year)) return;
  settings::SetReal(ReportedCasesOffset(year), value);
}

void SetReportedInYear(int16_t year, double value) {
  if (!ValidReportedYear(year)) return;
  settings::SetReal(ReportedCasesOffset(year) + kRealBytes, value);
}

double EditableDecadePopulation(int16_t decade) {
  if (!ValidDecade(decade)) return 0;
  return settings::GetReal(settings::kDecadeTableOffset +
                           static_cast<std::size_t>(decade - kFirstDecade) * kRealBytes);
}

void SetEditableDecadePopulation(int16_t decade, double population) {
  if (!ValidDecade(decade)) return;
  settings::SetReal(
      settings::kDecadeTableOffset + static_cast<std::size_t>(decade - kFirstDecade) * kRealBytes,
      population);
}

void SetScenarioDefaults(int16_t variant, int16_t scenario) {
  if (!ValidScenario(scenario)) return;
  SetScenarioStartYear(scenario, 1960);
  if (variant == 0) {
    SetScenarioValue(scenario, kHighRiskShare, 0.01);
    SetScenarioValue(scenario, kExcludedShare, 0.25);
    SetScenarioValue(scenario, kHighRiskRate, 1.72);
    SetScenarioValue(scenario, kGeneralRate, 0.7);
  } else {
    SetScenarioValue(scenario, kExcludedShare, 0);
    SetScenarioValue(scenario, kHighRiskShare, 0.05);
    SetScenarioValue(scenario, kHighRiskRate, 1.7);
    SetScenarioValue(scenario, kGeneralRate, 0.7);
  }
  SetScenarioValue(scenario, kCaseRate, 0.05);
  SetScenarioValue(scenario, kIncubationYears, 8.5);
  SetScenarioValue(scenario, kSurvivalYears, 1.0);
  SetScenarioValue(scenario, kDelayGrowth, 1.01);
  SetScenarioValue(scenario, kCareCostBase, 150000);
  SetScenarioValue(scenario, kCareCostGrowth, 1.09);

  const std::size_t table = InterventionOffset(scenario, 0, 0);
  std::fill_n(settings::SettingsBlock.begin() + static_cast<std::ptrdiff_t>(table),
              kInterventionTableBytes, uint8_t{0});
  if (scenario == 0) StoreIntervention(0, 0, 0, {1979, 0.75, 1983});
  if (scenario == 1) StoreIntervention(1, 0, 0, {1978, 0.76, 1985});
}

void FillReportedCases() {
  struct Row {
    int16_t year;
    double total_before;
    double in_year;
  };
  static constexpr Row kStandard[] = {
      {1969, 1, 1},          {1980, 81, 0},         {1981, 81, 310},       {1982, 391, 1122},
      {1983, 1513, 3010},    {1984, 4523, 6066},    {1985, 10589, 11454},  {1986, 22043, 18589},
      {1987, 40632, 27795},  {1988, 68427, 34068},  {1989, 102495, 39252}, {1990, 141747, 41008},
      {1991, 182755, 42472}, {1992, 225227, 47106}, {1993, 272333, 0},
  };
  std::fill_n(
      settings::SettingsBlock.begin() + static_cast<std::ptrdiff_t>(settings::kReportedCasesOffset),
      (kLastReportedYear - kFirstReportedYear + 1) * kReportedCaseBytes, uint8_t{0});
  for (const Row& row : kStandard) StoreReportedCases(row.year, {row.total_before, row.in_year});
}

void ResetModelState() {
  CurrentScenario = 0;
  ResultYear = 0;
  ResultIndex = 0;
}

}  // namespace model
