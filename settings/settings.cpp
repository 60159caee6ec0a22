#include "settings/settings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/platform.h"
#include "platform/words.h"

namespace settings {

Block SettingsBlock{};
platform::CriticalError CritErrRecord{};

namespace {

constexpr char kSettingsFile[] = "VALMOR.dta";

// The handlers in force before each GuardOn that has not been undone yet.
constexpr int kGuardDepth = 16;
platform::CriticalErrorHandler saved_handlers[kGuardDepth];
int guard_depth = 0;
bool critical_error_seen = false;

void RecordCriticalError(const platform::CriticalError& error) {
  CritErrRecord = error;
  critical_error_seen = true;
  // Returning is the answer "ignore": the failing call comes back to the
  // program as a failure.
}

}  // namespace

// Rounds the fraction to the nearest of 39 bits, a tie going to the even
// fraction. Zero and NaN are stored as zero; values too small for the
// exponent (below 2^-128) become zero, values too large (infinities
// included) become the largest number of their sign.
void EncodeReal48(double value, uint8_t* bytes) {
  std::memset(bytes, 0, 6);
  if (value == 0.0 || std::isnan(value)) return;
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  int exponent = 0;
  uint64_t fraction = kReal48FractionMask;
  if (std::isinf(magnitude)) {
    exponent = 255;
  } else {
    int binary_exponent = 0;
    double m = std::frexp(magnitude, &binary_exponent);  // m in [0.5, 1)
    exponent = binary_exponent + 128;
    double scaled = std::nearbyint((2.0 * m - 1.0) * std::ldexp(1.0, kReal48FractionBits));
    fraction = static_cast<uint64_t>(scaled);
    if (fraction > kReal48FractionMask) {
      fraction = 0;
      ++exponent;
    }
    if (exponent < 1) return;
    if (exponent > 255) {
      exponent = 255;
      fraction = kReal48FractionMask;
    }
  }
  uint64_t field = fraction | (negative ? uint64_t{1} << kReal48FractionBits : 0);
  bytes[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(field & 0xFF);
    field >>= 8;
  }
}

double AsStored(double value) {
  uint8_t bytes[kRealBytes];
  EncodeReal48(value, bytes);
  return DecodeReal48(bytes);
}

void SetReal(std::size_t offset, double value) { EncodeReal48(value, &SettingsBlock[offset]); }

void SetInt16(std::size_t offset, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  SettingsBlock[offset] = static_cast<uint8_t>(bits & 0xFF);
  SettingsBlock[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t DefaultResultYear() { return GetInt16(kDefaultResultYearOffset); }
void SetDefaultResultYear(int16_t year) { SetInt16(kDefaultResultYearOffset, year); }
uint8_t ReaderColour() { return SettingsBlock[kReaderColourOffset]; }
void SetReaderColour(uint8_t colour) { SettingsBlock[kReaderColourOffset] = colour; }

void GuardOn() {
  platform::DosFiles& files = platform::Files();
  if (guard_depth < kGuardDepth) saved_handlers[guard_depth] = files.GetCriticalErrorHandler();
  ++guard_depth;
  files.SetCriticalErrorHandler(&RecordCriticalError);
  CritErrRecord = platform::CriticalError{};
  critical_error_seen = false;
}

void GuardOff() {
  if (guard_depth == 0) return;
  --guard_depth;
  if (guard_depth < kGuardDepth) {
    platform::Files().SetCriticalErrorHandler(saved_handlers[guard_depth]);
  }
}

bool CriticalErrorHappened() { return critical_error_seen; }

platform::FileHandle GuardedOpen(const std::string& name, FileMode mode) {
  platform::DosFiles& files = platform::Files();
  GuardOn();
  platform::FileHandle file = mode == FileMode::Create ? files.Create(name) : files.Open(name);
  const bool failed = file == platform::kNoFile || CriticalErrorHappened();
  GuardOff();
  if (failed && file != platform::kNoFile) {
    if (mode == FileMode::Create) {
      files.Discard(file);
    } else {
      files.Close(file);
    }
    file = platform::kNoFile;
  }
  return file;
}

namespace {

// The reals of the block that the projection multiplies into counts must
// keep them counts: shares of a population, and rates, years and growth
// factors that are not negative (the ones a run divides by or scales time
// with, above zero).
std::string ScenarioProblem(const uint8_t* block, int16_t scenario) {
  const uint8_t* record =
      block + kScenariosOffset + static_cast<std::size_t>(scenario) * kScenarioBytes;
  auto real = [&](int16_t field) { return DecodeReal48(record + field * kRealBytes); };
  const std::string which = std::to_string(scenario);
  const double high_risk = real(kHighRiskShare);
  const double excluded = real(kExcludedShare);
  if (high_risk < 0 || excluded < 0 || high_risk + excluded > 1) {
    return platform::FillWord("settings.shares", {{"scenario", which}});
  }
  for (int16_t field = kHighRiskRate; field < kScenarioFieldCount; ++field) {
    const bool divides = field == kIncubationYears || field == kSurvivalYears ||
                         field == kDelayGrowth || field == kCareCostGrowth;
    const double value = real(field);
    if (value < 0 || (divides && value == 0)) {
      return platform::FillWord("settings.rates", {{"scenario", which}});
    }
  }
  const uint8_t* table =
      block + kInterventionsOffset + static_cast<std::size_t>(scenario) * kInterventionTableBytes;
  for (int entry = 0; entry < kGroupCount * kEntriesPerGroup; ++entry) {
    const uint8_t* at = table + static_cast<std::size_t>(entry) * kInterventionBytes;
    const bool empty = (at[0] | at[1]) == 0;
    if (!empty && DecodeReal48(at + kFactorOffset) < 0) {
      return platform::FillWord("settings.factor", {{"scenario", which}});
    }
  }
  return "";
}

// A number the population and case entry screen could have stored.
bool Enterable(double value) { return value >= 0 && value <= AsStored(kMostEnteredNumber); }

std::string BlockProblem(const uint8_t* block) {
  auto damaged = [](const std::string& why) {
    return platform::FillWord("settings.damaged", {{"why", why}});
  };
  const auto year = static_cast<int16_t>(block[kDefaultResultYearOffset] |
                                         block[kDefaultResultYearOffset + 1] << 8);
  if (year < kFirstResultYear || year > kLastResultYear) {
    return damaged(platform::FillWord("settings.result-year", {{"year", std::to_string(year)}}));
  }
  for (int16_t decade = 0; decade < kDecadeCount; ++decade) {
    if (!Enterable(DecodeReal48(block + kDecadeTableOffset + decade * kRealBytes))) {
      return damaged(platform::FillWord(
          "settings.decade", {{"year", std::to_string(kFirstDecadeYear + 10 * decade)}}));
    }
  }
  for (int16_t year_index = 0; year_index < kReportedYearCount; ++year_index) {
    const uint8_t* record = block + kReportedCasesOffset + year_index * kReportedCaseBytes;
    if (!Enterable(DecodeReal48(record)) || !Enterable(DecodeReal48(record + kRealBytes))) {
      return damaged(platform::FillWord(
          "settings.reported", {{"year", std::to_string(kFirstReportedYear + year_index)}}));
    }
  }
  for (int16_t scenario = 0; scenario < kScenarioCount; ++scenario) {
    if (std::string problem = ScenarioProblem(block, scenario); !problem.empty()) {
      return damaged(problem);
    }
  }
  return "";
}

}  // namespace

std::string SettingsFileProblem(const uint8_t* bytes, std::size_t size) {
  if (size < kShortestSettingsFile) {
    return platform::FillWord("settings.short", {{"size", std::to_string(size)},
                                                 {"bytes", std::to_string(kSettingsBytes)}});
  }
  if (size >= kSettingsBytes) return BlockProblem(bytes);
  Block block{};  // the missing end of the last record reads as zero bytes
  std::memcpy(block.data(), bytes, size);
  return BlockProblem(block.data());
}

LoadResult ReadSettingsFile() {
  platform::DosFiles& files = platform::Files();
  const platform::FileHandle file = GuardedOpen(kSettingsFile, FileMode::Open);
  if (file == platform::kNoFile) return {false, platform::Word("settings.cannot-open")};
  Block read{};
  const int records = files.ReadRecords(file, read.data(), kRecordBytes, kSettingsRecords);
  files.Close(file);
  if (records != kSettingsRecords) {
    return {false, platform::Word("settings.cannot-read")};
  }
  std::string problem = BlockProblem(read.data());
  if (!problem.empty()) return {false, problem};
  SettingsBlock = read;
  return {true, ""};
}

SaveResult WriteSettingsFile() {
  platform::DosFiles& files = platform::Files();
  const platform::FileHandle file = GuardedOpen(kSettingsFile, FileMode::Create);
  if (file == platform::kNoFile) return SaveResult::kCannotCreate;
  // The new file replaces the old one only once it is complete, so a full
  // disk never leaves a damaged settings file behind.
  bool written = files.Write(file, SettingsBlock.data(), SettingsBlock.size());
  written = files.Close(file) && written;
  return written ? SaveResult::kSaved : SaveResult::kCannotWrite;
}

void ResetSettingsState() {
  SettingsBlock.fill(0);
  CritErrRecord = platform::CriticalError{};
  critical_error_seen = false;
  guard_depth = 0;
}

}  // namespace settings
