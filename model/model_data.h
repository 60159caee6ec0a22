// The model's stored records (ten scenarios with their intervention tables,
// the reported cases, the editable decade populations) live inside the
// settings block; these procedures read and write them there in their
// stored layout. Plus the built-in decade table, the scenario in use and
// the result display state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

namespace model {

inline constexpr int16_t kScenarioCount = settings::kScenarioCount;
inline constexpr int16_t kGroupCount = settings::kGroupCount;
inline constexpr int16_t kEntriesPerGroup = settings::kEntriesPerGroup;
inline constexpr int16_t kFirstReportedYear = settings::kFirstReportedYear;
inline constexpr int16_t kLastReportedYear = kFirstReportedYear + settings::kReportedYearCount - 1;
inline constexpr int16_t kFirstDecade = settings::kFirstDecadeYear / 10;  // the decade of 1940
inline constexpr int16_t kLastDecade = kFirstDecade + settings::kDecadeCount - 1;
inline constexpr int16_t kDecadeCount = settings::kDecadeCount;

// The ten real fields of ScenarioParams by their stored order; the
// scenario form edits them by this index.
using settings::ScenarioField;
using enum settings::ScenarioField;
inline constexpr int16_t kScenarioFieldCount = settings::kScenarioFieldCount;

struct ScenarioParams {
  double HighRiskShare = 0;
  double ExcludedShare = 0;
  double HighRiskRate = 0;
  double GeneralRate = 0;
  double CaseRate = 0;
  double IncubationYears = 0;
  double SurvivalYears = 0;
  double DelayGrowth = 0;
  double CareCostBase = 0;
  double CareCostGrowth = 0;
  int16_t StartYear = 0;
};

// One field's name (the record's own field name), editor limits and
// whether the form reads it as a whole number.
struct ScenarioFieldInfo {
  const char* name;
  double lower;
  double upper;
  bool whole;
};
inline constexpr std::array<ScenarioFieldInfo, kScenarioFieldCount> kScenarioFields = {{
    {"HighRiskShare", 0.005, 0.4, false},
    {"ExcludedShare", 0, 0.8, false},
    {"HighRiskRate", 0.1, 5, false},
    {"GeneralRate", 0.1, 5, false},
    {"CaseRate", 0.01, 1, false},
    {"IncubationYears", 5, 15, false},
    {"SurvivalYears", 0.5, 3, false},
    {"DelayGrowth", 1, 1.2, false},
    {"CareCostBase", 10000, 250000, true},
    {"CareCostGrowth", 1, 1.5, false},
}};

// An entry with FromYear 0 is empty.
struct Intervention {
  int16_t FromYear = 0;
  double Factor = 0;
  int16_t ToYear = 0;
};
// Group 0 scales HighRiskRate, group 1 GeneralRate, group 2 CaseRate.
struct InterventionTable {
  std::array<std::array<Intervention, kEntriesPerGroup>, kGroupCount> Groups{};
};

struct ReportedCaseRecord {
  double TotalBefore = 0;  // reported cases before the year
  double InYear = 0;       // reported cases during the year
};

// Byte offsets inside the settings block.
std::size_t ScenarioOffset(int16_t scenario);
std::size_t InterventionOffset(int16_t scenario, int16_t group, int16_t entry);
std::size_t ReportedCasesOffset(int16_t year);

// Scenarios[scenario], scenario 0..9.
ScenarioParams LoadScenario(int16_t scenario);
void StoreScenario(int16_t scenario, const ScenarioParams& params);
// One real field of Scenarios[scenario] by its ScenarioField index.
double ScenarioValue(int16_t scenario, int16_t field);
void SetScenarioValue(int16_t scenario, int16_t field, double value);
int16_t ScenarioStartYear(int16_t scenario);
void SetScenarioStartYear(int16_t scenario, int16_t year);

// Interventions[scenario], group 0..2, entry 0..4.
Intervention LoadIntervention(int16_t scenario, int16_t group, int16_t entry);
void StoreIntervention(int16_t scenario, int16_t group, int16_t entry,
                       const Intervention& entry_value);
// Sets the entry's ten bytes to 0 (empty).
void ClearIntervention(int16_t scenario, int16_t group, int16_t entry);
InterventionTable LoadInterventionTable(int16_t scenario);
void StoreInterventionTable(int16_t scenario, const InterventionTable& table);

// ReportedCases for a calendar year 1940..2060. A year outside the table
// reads as zeros and is not stored.
ReportedCaseRecord LoadReportedCases(int16_t year);
void StoreReportedCases(int16_t year, const ReportedCaseRecord& record);
void SetReportedTotalBefore(int16_t year, double value);
void SetReportedInYear(int16_t year, double value);

// The editable decade population table of the settings block, by decade
// number 194..205 (year div 10). Outside: reads 0, not stored.
double EditableDecadePopulation(int16_t decade);
void SetEditableDecadePopulation(int16_t decade, double population);

// The built-in decade population table, decades 194..205 at index D - 194.
inline constexpr std::array<double, kDecadeCount> DecadePopulation = {
    131669275, 151325798, 179324175, 203302031, 226545805, 248709873, 0, 0, 0, 0, 0, 0};

// Gives Scenarios[scenario] its defaults (variant 0 the standard ones, any
// other the alternative ones) and its default intervention table.
void SetScenarioDefaults(int16_t variant, int16_t scenario);
// Clears ReportedCases and stores its standard contents.
void FillReportedCases();

// The scenario the screens edit and a projection run uses, 0..9.
extern int16_t CurrentScenario;
// The calendar year the result screens show.
extern int16_t ResultYear;
// The projection index of the year a result table showed last.
extern int16_t ResultIndex;

// CurrentScenario, ResultYear and ResultIndex back to 0.
void ResetModelState();

}  // namespace model
