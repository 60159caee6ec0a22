#include "settings/settings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "platform/platform.h"

namespace console {

std::array<uint8_t, kSettingsBytes> SettingsBlock{};
CritErrInfo CritErrRecord{};

namespace {

constexpr char kSettingsFile[] = "VALMOR.dta";
constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;

// The handlers in force before each GuardOn that has not been undone yet.
constexpr int kGuardDepth = 16;
platform::CriticalErrorHandler saved_handlers[kGuardDepth];
int guard_depth = 0;
bool critical_error_seen = false;

void RecordCriticalError(const platform::CriticalError& error) {
  CritErrRecord.flags_and_drive = error.flags_and_drive;
  CritErrRecord.error_code = error.error_code;
  CritErrRecord.device_segment = error.device_segment;
  CritErrRecord.device_offset = error.device_offset;
  critical_error_seen = true;
  // Returning is the answer "ignore": the failing call comes back to the
  // program as a failure.
}

}  // namespace

// Every Real48 is a normal double: the exponents 2^-128..2^126 lie well
// inside the double's, and 39 bits of fraction inside its 52. So the value
// is put together from the fields, with no rounding and no library call.
double DecodeReal48(const uint8_t* bytes) {
  const uint64_t exponent = bytes[0];
  if (exponent == 0) return 0.0;
  uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = (field << 8) | bytes[i];
  const uint64_t sign = (field >> kFractionBits) & 1;
  const uint64_t fraction = field & kFractionMask;
  constexpr uint64_t kBiasChange = 1023 - 129;  // the double's exponent bias, the Real48's
  const uint64_t bits =
      sign << 63 | (exponent + kBiasChange) << 52 | fraction << (52 - kFractionBits);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);  // std::bit_cast is missing in the web build's library
  return value;
}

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
  uint64_t fraction = kFractionMask;
  if (std::isinf(magnitude)) {
    exponent = 255;
  } else {
    int binary_exponent = 0;
    double m = std::frexp(magnitude, &binary_exponent);  // m in [0.5, 1)
    exponent = binary_exponent + 128;
    double scaled = std::nearbyint((2.0 * m - 1.0) * std::ldexp(1.0, kFractionBits));
    fraction = static_cast<uint64_t>(scaled);
    if (fraction > kFractionMask) {
      fraction = 0;
      ++exponent;
    }
    if (exponent < 1) return;
    if (exponent > 255) {
      exponent = 255;
      fraction = kFractionMask;
    }
  }
  uint64_t field = fraction | (negative ? uint64_t{1} << kFractionBits : 0);
  bytes[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(field & 0xFF);
    field >>= 8;
  }
}

double GetReal(std::size_t offset) { return DecodeReal48(&SettingsBlock[offset]); }
void SetReal(std::size_t offset, double value) { EncodeReal48(value, &SettingsBlock[offset]); }

int16_t GetInt16(std::size_t offset) {
  return static_cast<int16_t>(SettingsBlock[offset] | (SettingsBlock[offset + 1] << 8));
}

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
  CritErrRecord = CritErrInfo{};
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

bool LoadSettings() {
  platform::DosFiles& files = platform::Files();
  while (true) {
    const platform::FileHandle file = GuardedOpen(kSettingsFile, FileMode::Open);
    bool loaded = false;
    if (file != platform::kNoFile) {
      const int records = files.ReadRecords(file, SettingsBlock.data(), 128, kSettingsRecords);
      loaded = records == kSettingsRecords;
      files.Close(file);
    }
    if (loaded) return true;
    console::ShowScreen(kSettingsLoadFailed, console::Show);
    uint8_t code = 0;
    do {
      code = ReadInput();
    } while (code != kEsc && code != kEnter);
    console::ShowScreen(kSettingsLoadFailed, console::Hide);
    if (code == kEsc) return false;
  }
}

void SaveSettings() {
  platform::DosFiles& files = platform::Files();
  const platform::FileHandle file = GuardedOpen(kSettingsFile, FileMode::Create);
  bool failed = file == platform::kNoFile;
  if (!failed) {
    // The new file replaces the old one only once it is complete, so a
    // full disk never leaves a damaged settings file behind; a write that
    // fails is reported like a file that cannot be created.
    failed = !files.Write(file, SettingsBlock.data(), SettingsBlock.size());
    failed = !files.Close(file) || failed;
  }
  if (failed) {
    console::ShowScreen(kSettingsSaveFailed, console::Show);
    ReadKey();
    console::ShowScreen(kSettingsSaveFailed, console::Hide);
  }
}

void ResetSettingsState() {
  SettingsBlock.fill(0);
  CritErrRecord = CritErrInfo{};
  critical_error_seen = false;
  guard_depth = 0;
}

}  // namespace console
