// The settings block: 4096 bytes, stored in VALMOR.DTA byte for byte as in
// memory. Everything the user keeps lives here. Reals are stored in the
// 6-byte, 48-bit format; integers are 16-bit little-endian.
//
// This layer knows the block's layout, reads and writes the file and says
// whether bytes can be the settings file; it shows nothing. The program's
// boxes around a failed load or save are the console's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos_files.h"

namespace settings {

inline constexpr std::size_t kSettingsBytes = 4096;
inline constexpr std::size_t kRecordBytes = 128;  // the file is read and written in these
inline constexpr int kSettingsRecords = 32;
// A shorter file lacks a whole record; a last record only partly present
// is completed with zero bytes.
inline constexpr std::size_t kShortestSettingsFile = kSettingsBytes - kRecordBytes + 1;

inline constexpr std::size_t kRealBytes = 6;

// Byte offsets of the parts of the block.
inline constexpr std::size_t kDecadeTableOffset = 0;       // 12 reals
inline constexpr std::size_t kReportedCasesOffset = 72;    // 121 x 12 bytes
inline constexpr std::size_t kScenariosOffset = 1524;      // 10 x 62 bytes
inline constexpr std::size_t kInterventionsOffset = 2144;  // 10 x 150 bytes
inline constexpr std::size_t kDefaultResultYearOffset = 3644;
inline constexpr std::size_t kReaderColourOffset = 3646;

// The records inside those parts.
inline constexpr int16_t kFirstDecadeYear = 1940;
inline constexpr int16_t kDecadeCount = 12;  // 1940 to 2050
inline constexpr int16_t kFirstReportedYear = 1940;
inline constexpr int16_t kReportedYearCount = 121;     // 1940 to 2060
inline constexpr std::size_t kReportedCaseBytes = 12;  // cases before the year, in the year
inline constexpr int16_t kScenarioCount = 10;
inline constexpr std::size_t kScenarioBytes = 62;  // ten reals, then the start year
inline constexpr std::size_t kStartYearOffset = 60;
inline constexpr int16_t kGroupCount = 3;              // intervention groups
inline constexpr int16_t kEntriesPerGroup = 5;         // interventions per group
inline constexpr std::size_t kInterventionBytes = 10;  // from year, factor, to year
inline constexpr std::size_t kFactorOffset = 2;
inline constexpr std::size_t kToYearOffset = 8;
inline constexpr std::size_t kInterventionTableBytes =
    kGroupCount * kEntriesPerGroup * kInterventionBytes;

// The ten reals of a scenario record in their stored order; field k is
// stored at byte 6k of the record.
enum ScenarioField : int16_t {
  kHighRiskShare = 0,
  kExcludedShare,
  kHighRiskRate,
  kGeneralRate,
  kCaseRate,
  kIncubationYears,
  kSurvivalYears,
  kDelayGrowth,
  kCareCostBase,
  kCareCostGrowth,
};
inline constexpr int16_t kScenarioFieldCount = 10;

// The result years a settings file may open at.
inline constexpr int16_t kFirstResultYear = 1940;
inline constexpr int16_t kLastResultYear = 2060;
// The largest number the population and case entry screen takes: its
// value field has 13 cells of digits.
inline constexpr double kMostEnteredNumber = 9999999999999.0;

using Block = std::array<uint8_t, kSettingsBytes>;
extern Block SettingsBlock;

// 48-bit real: byte 0 exponent e (0 means zero), bytes 1-5 a 40-bit
// little-endian field with the fraction in bits 0-38 and the sign in bit
// 39; value = (-1)^s * (1 + f / 2^39) * 2^(e - 129).
inline constexpr uint64_t kReal48FractionBits = 39;
inline constexpr uint64_t kReal48FractionMask = (uint64_t{1} << kReal48FractionBits) - 1;

// Every Real48 is a normal double: the exponents 2^-128..2^126 lie well
// inside the double's, and 39 bits of fraction inside its 52. So the value
// is put together from the fields, with no rounding and no library call;
// inline, because a projection decodes a scenario on every run.
inline double DecodeReal48(const uint8_t* bytes) {
  const uint64_t exponent = bytes[0];
  if (exponent == 0) return 0.0;
  const uint64_t field = uint64_t{bytes[1]} | uint64_t{bytes[2]} << 8 | uint64_t{bytes[3]} << 16 |
                         uint64_t{bytes[4]} << 24 | uint64_t{bytes[5]} << 32;
  const uint64_t sign = (field >> kReal48FractionBits) & 1;
  const uint64_t fraction = field & kReal48FractionMask;
  constexpr uint64_t kBiasChange = 1023 - 129;  // the double's exponent bias, the Real48's
  const uint64_t bits =
      sign << 63 | (exponent + kBiasChange) << 52 | fraction << (52 - kReal48FractionBits);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);  // std::bit_cast is missing in the web build's library
  return value;
}
void EncodeReal48(double value, uint8_t* bytes);
// The value as the 48-bit format keeps it.
double AsStored(double value);

// Typed access at a byte offset of the block.
inline double GetReal(std::size_t offset) { return DecodeReal48(&SettingsBlock[offset]); }
void SetReal(std::size_t offset, double value);
inline int16_t GetInt16(std::size_t offset) {
  return static_cast<int16_t>(SettingsBlock[offset] | (SettingsBlock[offset + 1] << 8));
}
void SetInt16(std::size_t offset, int16_t value);

int16_t DefaultResultYear();
void SetDefaultResultYear(int16_t year);
uint8_t ReaderColour();
void SetReaderColour(uint8_t colour);

// Why `size` bytes of a file cannot be the settings file, as a sentence to
// show in the words in force (platform/words.h: the edition's, or English
// without a words file); empty when they can. A file longer than the block counts by its
// first 4096 bytes. The one test of a usable settings file: the program's
// load, the browser page and valm-project all apply it. It refuses what no
// screen can store and what would turn the projection's counts into
// negative numbers or no numbers at all.
std::string SettingsFileProblem(const uint8_t* bytes, std::size_t size);

struct LoadResult {
  bool loaded = false;
  std::string problem;  // why not, when not loaded
};
// Reads the settings file of the current directory into the block. A file
// that cannot be opened or read, or that SettingsFileProblem refuses,
// leaves the block as it was.
LoadResult ReadSettingsFile();

enum class SaveResult : uint8_t { kSaved, kCannotCreate, kCannotWrite };
// Writes the block to the settings file of the current directory; the old
// file stays whole unless the new one was written completely.
SaveResult WriteSettingsFile();

// The critical-error guard around the opening of a file. Nests: each
// GuardOff undoes one GuardOn. The record is what the handler saw at the
// last critical error since the last GuardOn, all zero when none happened.
extern platform::CriticalError CritErrRecord;
void GuardOn();
void GuardOff();
// Whether a critical error was recorded since the last GuardOn.
bool CriticalErrorHappened();

// Opens or creates a file under the guard. A critical error recorded
// meanwhile counts as a failure: the file is closed again (a created one
// discarded, so nothing half made is put in place) and kNoFile returned.
enum class FileMode : uint8_t { Open, Create };
platform::FileHandle GuardedOpen(const std::string& name, FileMode mode);

void ResetSettingsState();

}  // namespace settings
