// The settings block: 4096 bytes, stored in VALMOR.DTA byte for byte as in
// memory. Everything the user keeps lives here. Reals are stored in the
// 6-byte, 48-bit format; integers are 16-bit little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_files.h"

namespace console {

inline constexpr std::size_t kSettingsBytes = 4096;
inline constexpr int kSettingsRecords = 32;  // of 128 bytes

// Byte offsets of the parts of the block.
inline constexpr std::size_t kDecadeTableOffset = 0;       // 12 reals
inline constexpr std::size_t kReportedCasesOffset = 72;    // 121 x 12 bytes
inline constexpr std::size_t kScenariosOffset = 1524;      // 10 x 62 bytes
inline constexpr std::size_t kInterventionsOffset = 2144;  // 10 x 150 bytes
inline constexpr std::size_t kDefaultResultYearOffset = 3644;
inline constexpr std::size_t kReaderColourOffset = 3646;

extern std::array<uint8_t, kSettingsBytes> SettingsBlock;

// 48-bit real: byte 0 exponent e (0 means zero), bytes 1-5 a 40-bit
// little-endian field with the fraction in bits 0-38 and the sign in bit
// 39; value = (-1)^s * (1 + f / 2^39) * 2^(e - 129).
double DecodeReal48(const uint8_t* bytes);
void EncodeReal48(double value, uint8_t* bytes);

// Typed access at a byte offset of the block.
double GetReal(std::size_t offset);
void SetReal(std::size_t offset, double value);
int16_t GetInt16(std::size_t offset);
void SetInt16(std::size_t offset, int16_t value);

int16_t DefaultResultYear();
void SetDefaultResultYear(int16_t year);
uint8_t ReaderColour();
void SetReaderColour(uint8_t colour);

// True when the block is in memory; false when the file was not read and
// the user gave up at the load-failure box.
bool LoadSettings();
// Writes the block; a failure shows the save-failure box until a key.
void SaveSettings();

// The critical-error guard around the opening of a file. Nests: each
// GuardOff undoes one GuardOn.
struct CritErrInfo {
  uint16_t flags_and_drive = 0;
  uint16_t error_code = 0;
  uint16_t device_segment = 0;
  uint16_t device_offset = 0;
};
extern CritErrInfo CritErrRecord;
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

}  // namespace console
