#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <random>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "tests/library_fixture.h"
#include "tests/test_support.h"

namespace {

using console::DecodeReal48;
using console::EncodeReal48;

std::string Hex(const uint8_t* b) {
  char out[32];
  std::snprintf(out, sizeof out, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return out;
}

TEST(Real48, KnownEncodings) {
  struct Case {
    double value;
    const char* bytes;
  };
  const Case cases[] = {
      {1.0, "81 00 00 00 00 00"},  {150000, "92 00 00 00 7C 12"}, {0.0, "00 00 00 00 00 00"},
      {-1.0, "81 00 00 00 00 80"}, {0.5, "80 00 00 00 00 00"},    {1.5, "81 00 00 00 00 40"},
  };
  for (const Case& c : cases) {
    uint8_t b[6];
    EncodeReal48(c.value, b);
    EXPECT_EQ(Hex(b), c.bytes) << c.value;
    EXPECT_EQ(DecodeReal48(b), c.value);
  }
}

// Every exponent and sign, with fractions at both ends: the value the
// format's definition gives, (1 + fraction / 2^39) x 2^(exponent - 129).
TEST(Real48, DecodesEveryExponentAsDefined) {
  const uint64_t fractions[] = {0, 1, 0x5555555555, (uint64_t{1} << 39) - 1};
  for (int exponent = 1; exponent <= 255; ++exponent) {
    for (uint64_t fraction : fractions) {
      for (uint64_t sign : {0, 1}) {
        const uint64_t field = sign << 39 | fraction;
        uint8_t b[6] = {static_cast<uint8_t>(exponent)};
        for (int i = 1; i <= 5; ++i) b[i] = static_cast<uint8_t>(field >> (8 * (i - 1)));
        const double magnitude =
            std::ldexp(1 + std::ldexp(static_cast<double>(fraction), -39), exponent - 129);
        ASSERT_EQ(DecodeReal48(b), sign ? -magnitude : magnitude) << exponent << " " << fraction;
      }
    }
  }
}

TEST(Real48, ZeroExponentIsZeroWhateverTheRest) {
  const uint8_t b[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(DecodeReal48(b), 0.0);
}

TEST(Real48, RoundTripKeepsThirtyNineBitsOfFraction) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-100, 100);
  for (int i = 0; i < 20000; ++i) {
    double v = std::ldexp(mantissa(random), exponent(random));
    uint8_t b[6];
    EncodeReal48(v, b);
    double back = DecodeReal48(b);
    ASSERT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;
    // A value that fits is kept exactly, and encoding it again is stable.
    uint8_t again[6];
    EncodeReal48(back, again);
    ASSERT_EQ(Hex(b), Hex(again));
  }
}

TEST(Real48, TiesRoundToEvenAndCarryIntoTheExponent) {
  uint8_t b[6];
  // 1 + 2^-40 lies half-way between two 39-bit fractions: goes to even (1).
  EncodeReal48(1.0 + std::ldexp(1.0, -40), b);
  EXPECT_EQ(DecodeReal48(b), 1.0);
  // 1 + 3 * 2^-40 goes up to the even 1 + 2^-38.
  EncodeReal48(1.0 + 3 * std::ldexp(1.0, -40), b);
  EXPECT_EQ(DecodeReal48(b), 1.0 + std::ldexp(1.0, -38));
  // Just below 2: rounds up into the next power of two.
  EncodeReal48(std::nextafter(2.0, 0.0), b);
  EXPECT_EQ(Hex(b), "82 00 00 00 00 00");
}

TEST(Real48, OutOfRangeValuesAreSound) {
  uint8_t b[6];
  EncodeReal48(std::numeric_limits<double>::infinity(), b);
  EXPECT_EQ(b[0], 255);
  EXPECT_GT(DecodeReal48(b), 1e38);
  EncodeReal48(-std::numeric_limits<double>::infinity(), b);
  EXPECT_LT(DecodeReal48(b), -1e38);
  EncodeReal48(1e300, b);
  EXPECT_EQ(b[0], 255);
  EncodeReal48(1e-300, b);
  EXPECT_EQ(DecodeReal48(b), 0.0);
  EncodeReal48(std::nan(""), b);
  EXPECT_EQ(DecodeReal48(b), 0.0);
}

TEST(Settings, TypedFieldsAtTheirOffsets) {
  console::ResetSettingsState();
  console::SetDefaultResultYear(1993);
  console::SetReaderColour(30);
  EXPECT_EQ(console::SettingsBlock[3644], 0xC9);
  EXPECT_EQ(console::SettingsBlock[3645], 0x07);
  EXPECT_EQ(console::SettingsBlock[3646], 30);
  console::SetInt16(100, -2);
  EXPECT_EQ(console::GetInt16(100), -2);
  console::SetReal(0, 131669275);
  EXPECT_EQ(console::GetReal(0), 131669275);
}

class SettingsFileTest : public valm_test::ProgramTest {
 protected:
  SettingsFileTest() {
    dir_.Write("VALMOR.HET", valm_test::LibraryBytes(valm_test::FixtureEntries()));
    console::LoadScreenLibrary();
  }
  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i % 250);
    return bytes;
  }
};

TEST_F(SettingsFileTest, FileSizes) {
  struct Case {
    std::size_t size;
    bool loads;
  };
  for (Case c : {Case{4096, true}, Case{5000, true}, Case{4000, true}, Case{3969, true},
                 Case{3968, false}, Case{0, false}}) {
    console::SettingsBlock.fill(0xEE);
    dir_.Write("valmor.dta", Pattern(c.size));
    if (!c.loads) io_->Code(console::kEsc);
    EXPECT_EQ(console::LoadSettings(), c.loads) << c.size;
    if (!c.loads) continue;
    std::string want = Pattern(c.size).substr(0, 4096);
    want.resize(4096, '\0');
    EXPECT_EQ(std::string(console::SettingsBlock.begin(), console::SettingsBlock.end()), want)
        << c.size;
  }
  EXPECT_TRUE(io_->ScriptEmpty());
}

TEST_F(SettingsFileTest, MissingFileShowsTheBoxUntilEnterFindsItOrEscGivesUp) {
  // Other keys are ignored; Enter tries again and the box comes back.
  io_->Type("x").Code(console::kEnter).Code(console::kDown).Code(console::kEsc);
  std::string before = io_->Row(1);
  EXPECT_FALSE(console::LoadSettings());
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Row(1), before);  // the box is down again
  EXPECT_EQ(console::ScreenShown[console::kSettingsLoadFailed], 0);
}

TEST_F(SettingsFileTest, LeftClickRetriesLikeEnter) {
  io_->LeftClick().Code(console::kEsc);
  EXPECT_FALSE(console::LoadSettings());
  EXPECT_TRUE(io_->ScriptEmpty());
}

TEST_F(SettingsFileTest, BoxFortyIsUpWhileItWaits) {
  // The script runs out while the box waits, so the screen shows it.
  EXPECT_THROW(console::LoadSettings(), platform::ScriptExhausted);
  EXPECT_EQ(console::ScreenShown[console::kSettingsLoadFailed], 1);
  EXPECT_EQ(io_->Char(1, 1), 'A' + 40 % 26);
}

TEST_F(SettingsFileTest, SaveAndLoadGiveBackEveryByte) {
  for (std::size_t i = 0; i < 4096; ++i) console::SettingsBlock[i] = static_cast<uint8_t>(i * 7);
  console::SaveSettings();
  EXPECT_EQ(dir_.Read("VALMOR.DTA").size(), 4096u);
  auto saved = console::SettingsBlock;
  console::SettingsBlock.fill(0);
  EXPECT_TRUE(console::LoadSettings());
  EXPECT_EQ(console::SettingsBlock, saved);
}

TEST_F(SettingsFileTest, SaveReplacesTheExistingFileOfAnyCase) {
  dir_.Write("valmor.dta", Pattern(4096));
  console::SettingsBlock.fill(9);
  console::SaveSettings();
  EXPECT_EQ(dir_.Read("valmor.dta"), std::string(4096, '\x09'));
  EXPECT_FALSE(
      std::filesystem::exists(dir_.path() / "VALMOR.DTA") &&
      !std::filesystem::equivalent(dir_.path() / "VALMOR.DTA", dir_.path() / "valmor.dta"));
}

TEST_F(SettingsFileTest, SaveOntoAnUnwritableDirectoryShowsBoxNinetyFourAndKeepsTheOldFile) {
  if (geteuid() == 0) {
    // Root writes anywhere; use a drive that is not ready instead.
    platform::DriveMap map;
    map.drives['A'] = dir_.path() / "missing";
    io_ = std::make_unique<platform::HeadlessPlatform>(map);
    platform::Install(io_.get());
  } else {
    dir_.Write("VALMOR.DTA", Pattern(4096));
    chmod(dir_.path().c_str(), 0500);
  }
  std::string before = io_->Row(1);
  io_->Key('k');
  console::SaveSettings();
  EXPECT_TRUE(io_->ScriptEmpty());  // the box waited for the key
  EXPECT_EQ(io_->Row(1), before);
  EXPECT_EQ(console::ScreenShown[console::kSettingsSaveFailed], 0);
  chmod(dir_.path().c_str(), 0700);
  if (geteuid() != 0) {
    EXPECT_EQ(dir_.Read("VALMOR.DTA"), Pattern(4096));
  }
}

TEST_F(SettingsFileTest, DriveNotReadyIsRecordedWithoutAPromptOrAStop) {
  platform::DriveMap map;
  map.drives['A'] = dir_.path() / "no-such-directory";
  io_ = std::make_unique<platform::HeadlessPlatform>(map);
  platform::Install(io_.get());
  io_->Code(console::kEsc);
  EXPECT_FALSE(console::LoadSettings());
  EXPECT_TRUE(console::CriticalErrorHappened());
  EXPECT_EQ(console::CritErrRecord.error_code & 0xFF, platform::kDriveNotReady);
  // The guard is off again: the platform has no handler in force.
  EXPECT_EQ(io_->Files().GetCriticalErrorHandler(), nullptr);
}

TEST_F(SettingsFileTest, GuardNestsAndEachGuardOnClearsTheRecord) {
  platform::DosFiles& files = io_->Files();
  EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
  console::GuardOn();
  auto ours = files.GetCriticalErrorHandler();
  EXPECT_NE(ours, nullptr);
  files.Open("Q:\\FILE");  // an unmapped drive
  EXPECT_TRUE(console::CriticalErrorHappened());
  EXPECT_EQ(console::CritErrRecord.flags_and_drive & 0xFF, 'Q' - 'A');
  console::GuardOn();
  EXPECT_FALSE(console::CriticalErrorHappened());
  EXPECT_EQ(console::CritErrRecord.error_code, 0);
  console::GuardOff();
  EXPECT_EQ(files.GetCriticalErrorHandler(), ours);
  console::GuardOff();
  EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
}

// The one guarded open of the program: a missing file or a drive that is
// not ready gives no handle, and the guard is off again either way.
TEST_F(SettingsFileTest, GuardedOpenGivesAHandleOnlyWhenNothingFailed) {
  dir_.Write("THERE.TXT", "x");
  using console::FileMode;
  const struct {
    const char* name;
    FileMode mode;
    bool opened;
    bool critical;
  } cases[] = {
      {"THERE.TXT", FileMode::Open, true, false},  {"MISSING.TXT", FileMode::Open, false, false},
      {"NEW.TXT", FileMode::Create, true, false},  {"Q:\\FILE", FileMode::Open, false, true},
      {"Q:\\FILE", FileMode::Create, false, true},
  };
  platform::DosFiles& files = io_->Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::FileHandle file = console::GuardedOpen(c.name, c.mode);
    EXPECT_EQ(file != platform::kNoFile, c.opened);
    EXPECT_EQ(console::CriticalErrorHappened(), c.critical);
    EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
    if (file != platform::kNoFile) {
      EXPECT_TRUE(files.Close(file));
    }
  }
  EXPECT_EQ(dir_.Read("NEW.TXT"), "");
}

}  // namespace
