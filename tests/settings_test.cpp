#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "console/settings_boxes.h"
#include "platform/cp437.h"
#include "platform/words.h"
#include "tests/editions.h"
#include "tests/library_fixture.h"
#include "tests/test_support.h"

namespace {

using settings::DecodeReal48;
using settings::EncodeReal48;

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
  settings::ResetSettingsState();
  settings::SetDefaultResultYear(1993);
  settings::SetReaderColour(30);
  EXPECT_EQ(settings::SettingsBlock[3644], 0xC9);
  EXPECT_EQ(settings::SettingsBlock[3645], 0x07);
  EXPECT_EQ(settings::SettingsBlock[3646], 30);
  settings::SetInt16(100, -2);
  EXPECT_EQ(settings::GetInt16(100), -2);
  settings::SetReal(0, 131669275);
  EXPECT_EQ(settings::GetReal(0), 131669275);
}

class SettingsFileTest : public valm_test::ProgramTest {
 protected:
  SettingsFileTest() {
    dir_.Write("VALMOR.HET", valm_test::LibraryBytes(valm_test::FixtureEntries()));
    console::LoadScreenLibrary();
  }
  // The first `size` bytes of a usable settings file whose bytes no
  // operation reads (3647 on, and past the block) hold a pattern.
  static std::string Pattern(std::size_t size) {
    std::string bytes = valm_test::DistributedBytes("VALMOR.DTA");
    bytes.resize(std::max<std::size_t>(size, bytes.size()));
    for (std::size_t i = kUnused; i < bytes.size(); ++i) bytes[i] = static_cast<char>(1 + i % 250);
    bytes.resize(size);
    return bytes;
  }
  static constexpr std::size_t kUnused = 3647;
};

TEST_F(SettingsFileTest, FileSizes) {
  struct Case {
    std::size_t size;
    bool loads;
  };
  for (Case c : {Case{4096, true}, Case{5000, true}, Case{4000, true}, Case{3969, true},
                 Case{3968, false}, Case{0, false}}) {
    settings::SettingsBlock.fill(0xEE);
    dir_.Write("valmor.dta", Pattern(c.size));
    if (!c.loads) io_->Code(console::kEsc);
    EXPECT_EQ(console::LoadSettings(), c.loads) << c.size;
    if (!c.loads) continue;
    std::string want = Pattern(c.size).substr(0, 4096);
    want.resize(4096, '\0');
    EXPECT_EQ(std::string(settings::SettingsBlock.begin(), settings::SettingsBlock.end()), want)
        << c.size;
  }
  EXPECT_TRUE(io_->ScriptEmpty());
}

// The one test of a usable settings file, which the program's load, the
// browser page and valm-project share: sizes as the load reads them, and
// contents that no screen stores or that would make the counts negative or
// no numbers.
TEST(SettingsFileProblem, RefusesWhatNoScreenStoresAndWhatBreaksTheCounts) {
  using Edit = void (*)(std::string&);
  auto real = [](std::string& bytes, std::size_t offset, double value) {
    EncodeReal48(value, reinterpret_cast<uint8_t*>(bytes.data()) + offset);
  };
  static auto field = [](int16_t scenario, int16_t f) {
    return settings::kScenariosOffset +
           static_cast<std::size_t>(scenario) * settings::kScenarioBytes +
           static_cast<std::size_t>(f) * settings::kRealBytes;
  };
  static auto factor = [](int16_t scenario, int entry) {
    return settings::kInterventionsOffset +
           static_cast<std::size_t>(scenario) * settings::kInterventionTableBytes +
           static_cast<std::size_t>(entry) * settings::kInterventionBytes + settings::kFactorOffset;
  };
  static decltype(real) set = real;
  const struct {
    const char* what;
    std::size_t size;
    Edit edit;
    const char* refusal;  // a part of the sentence, or "" when usable
  } cases[] = {
      {"distributed", 4096, [](std::string&) {}, ""},
      {"longer", 5000, [](std::string&) {}, ""},
      {"shortest", 3969, [](std::string&) {}, ""},
      {"a record short", 3968, [](std::string&) {}, "3968 bytes"},
      {"empty", 0, [](std::string&) {}, "0 bytes"},
      {"no result year", 4096, [](std::string& b) { b[3644] = b[3645] = 0; }, "year"},
      {"negative decade population", 4096,
       [](std::string& b) { set(b, settings::kDecadeTableOffset + 5 * 6, -250000000); },
       "decade of 1990"},
      {"largest population the entry screen takes", 4096,
       [](std::string& b) { set(b, settings::kDecadeTableOffset + 11 * 6, 9999999999999); }, ""},
      {"more people than the entry screen takes", 4096,
       [](std::string& b) { set(b, settings::kDecadeTableOffset, 1e14); }, "decade of 1940"},
      {"negative reported cases", 4096,
       [](std::string& b) { set(b, settings::kReportedCasesOffset + 45 * 12 + 6, -3); }, "1985"},
      {"shares of more than the whole", 4096,
       [](std::string& b) {
         set(b, field(3, settings::kHighRiskShare), 0.6);
         set(b, field(3, settings::kExcludedShare), 0.5);
       },
       "scenario 3 divides"},
      {"a negative rate", 4096,
       [](std::string& b) { set(b, field(9, settings::kGeneralRate), -5); },
       "scenario 9 holds a rate"},
      {"no survival time", 4096,
       [](std::string& b) { set(b, field(0, settings::kSurvivalYears), 0); },
       "scenario 0 holds a rate"},
      {"a shape outside the form but sound", 4096,
       [](std::string& b) { set(b, field(2, settings::kCaseRate), 0); }, ""},
      {"a negative intervention factor", 4096,
       [](std::string& b) {
         b[factor(4, 7) - settings::kFactorOffset] = static_cast<char>(1980 & 0xFF);
         b[factor(4, 7) - settings::kFactorOffset + 1] = static_cast<char>(1980 >> 8);
         set(b, factor(4, 7), -1);
       },
       "scenario 4 holds an intervention"},
      {"an empty intervention's bytes", 4096,
       [](std::string& b) {
         b[factor(4, 8) - settings::kFactorOffset] = 0;
         b[factor(4, 8) - settings::kFactorOffset + 1] = 0;
         set(b, factor(4, 8), -1);
       },
       ""},
      {"noise", 4096, [](std::string& b) { b.assign(4096, '\xFF'); }, "damaged"},
  };
  const std::string distributed = valm_test::DistributedBytes("VALMOR.DTA");
  ASSERT_EQ(distributed.size(), 4096u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = distributed;
    c.edit(bytes);
    bytes.resize(c.size, '\x5A');
    const std::string problem =
        settings::SettingsFileProblem(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (*c.refusal == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.refusal), std::string::npos) << problem;
    }
  }
}

// The reasons are in the words of the edition in force, the page's and the
// program's; without a words file (valm-project) they are the English ones.
struct Refusal {
  const char* what;
  std::size_t size;
  void (*edit)(std::string&);
  std::map<std::string, std::string> said;  // by language, as UTF-8
};

class SettingsFileRefusal : public testing::TestWithParam<tests::Edition> {
 protected:
  void TearDown() override { platform::LoadWords(""); }
};

TEST_P(SettingsFileRefusal, GivesItsReasonInTheWordsOfTheEdition) {
  static const Refusal refusals[] = {
      {"short",
       1000,
       [](std::string&) {},
       {{"en", "This is not a settings file: it has 1000 bytes, a settings file has 4096."},
        {"es",
         "Este no es un archivo de configuraci\u00f3n: tiene 1000 bytes, y un archivo de "
         "configuraci\u00f3n tiene 4096."}}},
      {"negative decade population",
       4096,
       [](std::string& b) {
         EncodeReal48(-1, reinterpret_cast<uint8_t*>(b.data()) + settings::kDecadeTableOffset +
                              5 * settings::kRealBytes);
       },
       {{"en",
         "This settings file is damaged: the population of the decade of 1990 is not a number "
         "of people."},
        {"es",
         "Este archivo de configuraci\u00f3n est\u00e1 da\u00f1ado: la poblaci\u00f3n de la "
         "d\u00e9cada de 1990 no es un n\u00famero de personas."}}},
      {"no survival time",
       4096,
       [](std::string& b) {
         EncodeReal48(0, reinterpret_cast<uint8_t*>(b.data()) + settings::kScenariosOffset +
                             2 * settings::kScenarioBytes +
                             settings::kSurvivalYears * settings::kRealBytes);
       },
       {{"en",
         "This settings file is damaged: scenario 2 holds a rate below zero, or a time or a "
         "growth that is not above zero."},
        {"es",
         "Este archivo de configuraci\u00f3n est\u00e1 da\u00f1ado: el escenario 2 tiene una "
         "tasa menor que cero, o un plazo o un crecimiento que no es mayor que cero."}}},
  };
  const std::string language = GetParam().language;
  const std::string distributed = valm_test::DistributedBytes("VALMOR.DTA");
  for (const bool words_file : {false, true}) {
    platform::LoadWords(words_file ? GetParam().run / platform::kWordsFileName
                                   : std::filesystem::path());
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(std::string(r.what) +
                   (words_file ? ", the edition's words" : ", no words file"));
      std::string bytes = distributed;
      r.edit(bytes);
      bytes.resize(r.size);
      std::string utf8;
      for (const char c : settings::SettingsFileProblem(
               reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        platform::AppendUtf8(utf8, platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
      }
      EXPECT_EQ(utf8, r.said.at(words_file ? language : "en"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, SettingsFileRefusal, testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

// The program refuses what the page and the tool refuse: a damaged file
// is a failed load (box 40) and the block keeps what it held.
TEST_F(SettingsFileTest, ADamagedFileIsAFailedLoad) {
  std::string damaged = Pattern(4096);
  EncodeReal48(-1, reinterpret_cast<uint8_t*>(damaged.data()) + settings::kDecadeTableOffset);
  dir_.Write("VALMOR.DTA", damaged);
  settings::SettingsBlock.fill(0xEE);
  EXPECT_THROW(console::LoadSettings(), platform::ScriptExhausted);
  EXPECT_EQ(console::ScreenShown[console::kSettingsLoadFailed], 1);
  EXPECT_EQ(settings::SettingsBlock[0], 0xEE);
  EXPECT_EQ(settings::SettingsBlock[4095], 0xEE);
  const settings::LoadResult result = settings::ReadSettingsFile();
  EXPECT_FALSE(result.loaded);
  EXPECT_NE(result.problem.find("decade of 1940"), std::string::npos) << result.problem;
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
  const std::string usable = Pattern(4096);
  std::copy(usable.begin(), usable.end(), settings::SettingsBlock.begin());
  for (std::size_t i = kUnused; i < 4096; ++i)
    settings::SettingsBlock[i] = static_cast<uint8_t>(i * 7);
  console::SaveSettings();
  EXPECT_EQ(dir_.Read("VALMOR.DTA").size(), 4096u);
  auto saved = settings::SettingsBlock;
  settings::SettingsBlock.fill(0);
  EXPECT_TRUE(console::LoadSettings());
  EXPECT_EQ(settings::SettingsBlock, saved);
}

TEST_F(SettingsFileTest, SaveReplacesTheExistingFileOfAnyCase) {
  dir_.Write("valmor.dta", Pattern(4096));
  settings::SettingsBlock.fill(9);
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
  EXPECT_TRUE(settings::CriticalErrorHappened());
  EXPECT_EQ(settings::CritErrRecord.error_code & 0xFF, platform::kDriveNotReady);
  // The guard is off again: the platform has no handler in force.
  EXPECT_EQ(io_->Files().GetCriticalErrorHandler(), nullptr);
}

TEST_F(SettingsFileTest, GuardNestsAndEachGuardOnClearsTheRecord) {
  platform::DosFiles& files = io_->Files();
  EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
  settings::GuardOn();
  auto ours = files.GetCriticalErrorHandler();
  EXPECT_NE(ours, nullptr);
  files.Open("Q:\\FILE");  // an unmapped drive
  EXPECT_TRUE(settings::CriticalErrorHappened());
  EXPECT_EQ(settings::CritErrRecord.flags_and_drive & 0xFF, 'Q' - 'A');
  settings::GuardOn();
  EXPECT_FALSE(settings::CriticalErrorHappened());
  EXPECT_EQ(settings::CritErrRecord.error_code, 0);
  settings::GuardOff();
  EXPECT_EQ(files.GetCriticalErrorHandler(), ours);
  settings::GuardOff();
  EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
}

// The one guarded open of the program: a missing file or a drive that is
// not ready gives no handle, and the guard is off again either way.
TEST_F(SettingsFileTest, GuardedOpenGivesAHandleOnlyWhenNothingFailed) {
  dir_.Write("THERE.TXT", "x");
  using settings::FileMode;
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
    const platform::FileHandle file = settings::GuardedOpen(c.name, c.mode);
    EXPECT_EQ(file != platform::kNoFile, c.opened);
    EXPECT_EQ(settings::CriticalErrorHappened(), c.critical);
    EXPECT_EQ(files.GetCriticalErrorHandler(), nullptr);
    if (file != platform::kNoFile) {
      EXPECT_TRUE(files.Close(file));
    }
  }
  EXPECT_EQ(dir_.Read("NEW.TXT"), "");
}

}  // namespace
