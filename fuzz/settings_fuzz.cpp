// Any bytes as VALMOR.DTA: the loader takes exactly the files the test of a
// usable settings file passes, none shorter than 3969 bytes, the block holds the file's first 4096
// bytes, every typed field of the block reads back as something sound, every stored real survives a
// decode and encode unchanged, and a projection of any scenario runs on it and writes its results.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/input.h"
#include "console/settings_boxes.h"
#include "fuzz/fuzz_support.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "screens/result_tables.h"
#include "settings/settings.h"

namespace {

// The largest and smallest magnitudes of the 48-bit format.
const double kLargest48 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
const double kSmallest48 = std::ldexp(1.0, -128);

void CheckRealBytes(const uint8_t* stored, const std::string& where) {
  uint8_t again[6];
  settings::EncodeReal48(settings::DecodeReal48(stored), again);
  if (stored[0] == 0) {
    FUZZ_CHECK(std::all_of(again, again + 6, [](uint8_t b) { return b == 0; }),
               where + ": a zero exponent encodes as six zero bytes");
  } else {
    FUZZ_CHECK(std::memcmp(stored, again, 6) == 0,
               where + ": a stored real survives decode and encode");
  }
}

// A double through the 48-bit format: the nearest value of 39 fraction
// bits, zero below the range, the largest of its sign above it.
void CheckRealValue(double value) {
  uint8_t bytes[6];
  settings::EncodeReal48(value, bytes);
  const double back = settings::DecodeReal48(bytes);
  const std::string what = "the 48-bit round trip of " + std::to_string(value);
  FUZZ_CHECK(std::isfinite(back), what + " is finite");
  if (std::isnan(value) || value == 0) {
    FUZZ_CHECK(back == 0, what + " is zero");
    return;
  }
  const double magnitude = std::fabs(value);
  if (back == 0) {
    FUZZ_CHECK(magnitude < kSmallest48, what + " is zero only below the range");
    return;
  }
  FUZZ_CHECK(std::signbit(back) == std::signbit(value), what + " keeps the sign");
  if (magnitude >= kLargest48) {
    FUZZ_CHECK(std::fabs(back) == kLargest48, what + " is the largest value above the range");
  } else {
    FUZZ_CHECK(std::fabs(back - value) <= std::ldexp(magnitude, -39), what + " is within 2^-40");
  }
}

void ReadEveryField() {
  for (int16_t s = 0; s < model::kScenarioCount; ++s) {
    const model::ScenarioParams p = model::LoadScenario(s);
    for (int16_t f = 0; f < model::kScenarioFieldCount; ++f) {
      const double v = model::ScenarioValue(s, f);
      FUZZ_CHECK(!std::isnan(v), "a scenario field reads as a number");
      CheckRealBytes(&settings::SettingsBlock[model::ScenarioOffset(s) + 6 * f], "scenario field");
    }
    FUZZ_CHECK(p.StartYear == model::ScenarioStartYear(s), "the start year reads alike both ways");
    const model::InterventionTable table = model::LoadInterventionTable(s);
    for (int16_t g = 0; g < model::kGroupCount; ++g) {
      for (int16_t e = 0; e < model::kEntriesPerGroup; ++e) {
        const model::Intervention one = model::LoadIntervention(s, g, e);
        const model::Intervention& same = table.Groups[g][e];
        FUZZ_CHECK(
            one.FromYear == same.FromYear && one.ToYear == same.ToYear &&
                (one.Factor == same.Factor || (std::isnan(one.Factor) && std::isnan(same.Factor))),
            "an intervention reads alike alone and in its table");
      }
    }
  }
  for (int16_t year = model::kFirstReportedYear - 2; year <= model::kLastReportedYear + 2; ++year) {
    const model::ReportedCaseRecord r = model::LoadReportedCases(year);
    const bool inside = year >= model::kFirstReportedYear && year <= model::kLastReportedYear;
    if (!inside) FUZZ_CHECK(r.TotalBefore == 0 && r.InYear == 0, "a year outside reads as zeros");
    if (inside) CheckRealBytes(&settings::SettingsBlock[model::ReportedCasesOffset(year)], "cases");
  }
  for (int16_t d = model::kFirstDecade - 1; d <= model::kLastDecade + 1; ++d) {
    const double v = model::EditableDecadePopulation(d);
    if (d < model::kFirstDecade || d > model::kLastDecade)
      FUZZ_CHECK(v == 0, "a decade outside is 0");
  }
  (void)settings::DefaultResultYear();
  (void)settings::ReaderColour();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  valm_fuzz::WriteFile("VALMOR.DTA", file);
  platform::HeadlessPlatform& io = valm_fuzz::FreshProgram();
  valm_fuzz::InstallPlacedLibrary();

  // A file that does not load shows box 40; Esc gives up.
  io.Code(console::kEsc);
  const bool loaded = console::LoadSettings();
  const std::string problem = settings::SettingsFileProblem(data, size);
  FUZZ_CHECK(loaded == problem.empty(),
             "a file of " + std::to_string(size) +
                 " bytes loads exactly when the test of a usable settings file passes it (" +
                 problem + ")");
  FUZZ_CHECK(size >= 3969 || !loaded, "a file shorter than 3969 bytes never loads");
  if (!loaded) return 0;
  std::string want = file.substr(0, settings::kSettingsBytes);
  want.resize(settings::kSettingsBytes, '\0');
  FUZZ_CHECK(std::memcmp(settings::SettingsBlock.data(), want.data(), want.size()) == 0,
             "the block is the file's first 4096 bytes, completed with zeros");

  ReadEveryField();
  for (std::size_t at = 0; at + 8 <= size && at < 4096; at += 8) {
    double value = 0;
    std::memcpy(&value, data + at, sizeof value);
    CheckRealValue(value);
  }

  // One scenario, as it stands in the file, projected, summarised for the
  // first results year and shown in detail for a year the input names.
  const int16_t year = settings::DefaultResultYear();
  model::CurrentScenario = static_cast<int16_t>(data[size - 1] % model::kScenarioCount);
  model::RunProjection();
  screens::ShowYearSummary(year);
  screens::ShowGroupDetail(static_cast<int16_t>(model::Year[0] + (data[size - 2] & 0x7F)));
  return 0;
}
