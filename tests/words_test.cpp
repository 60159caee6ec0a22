// The words the program writes itself: the words file's format, its builder's
// checks of a translation against the English, the words in force following
// the program directory, and each edition's installer lines in their cells.
#include "platform/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_library.h"
#include "installer/installer.h"
#include "platform/cp437.h"
#include "tests/editions.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"
#include "tools/words/words_source.h"

namespace {

namespace fs = std::filesystem;

TEST(WordsFile, ParsesKeysAndQuotedTextsAndRefusesTheRest) {
  struct Case {
    const char* what;
    const char* text;
    int bad_line;  // 0: parses
  };
  const Case cases[] = {
      {"comments and blank lines", "# a comment\n\n  a = \"one\"\r\nb=\"  two \"\n", 0},
      {"no quotes", "a = one\n", 1},
      {"one quote", "a = \"one\n", 1},
      {"no key", "= \"one\"\n", 1},
      {"no equals sign", "a \"one\"\n", 1},
      {"a key twice", "a = \"one\"\n\na = \"two\"\n", 3},
  };
  for (const Case& c : cases) {
    int bad = 0;
    const auto table = platform::ParseWords(c.text, &bad);
    EXPECT_EQ(table.has_value(), c.bad_line == 0) << c.what;
    if (c.bad_line != 0) {
      EXPECT_EQ(bad, c.bad_line) << c.what;
    }
  }
  const auto table = platform::ParseWords("a = \"one\"\nb=\"  two \"\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->at("b"), "  two ");  // blanks inside the quotes count
}

TEST(WordsFile, ATranslationIsCheckedAgainstTheEnglish) {
  const std::string english =
      "installer.completed = \"COMPLETED\"\nerror.other = \"run-time error\"\n";
  struct Case {
    const char* what;
    std::string source;
    std::string error;  // "" when it builds
  };
  const Case cases[] = {
      {"the same keys", "installer.completed = \"TERMINADO\"\nerror.other = \"error\"\n", ""},
      {"as long as the English", "installer.completed = \"TERMINADO\"\nerror.other = \"x\"\n", ""},
      {"a longer installer text",
       "error.other = \"un error de ejecuci\u00f3n largo\"\ninstaller.completed = \"COMPLETADO\"\n",
       "t.txt:2: installer.completed is longer than its English text (9 cells)"},
      {"a key missing", "installer.completed = \"TERMINADO\"\n", "t.txt: error.other is missing"},
      {"a key the English lacks",
       "installer.completed = \"LISTO\"\nerror.other = \"x\"\nerror.new = \"y\"\n",
       "t.txt:3: error.new is not an English key"},
      {"a capital code page 437 lacks",
       "installer.completed = \"LISTO\"\nerror.other = \"\u00c1\"\n",
       "t.txt:2: a character that code page 437 lacks, U+00C1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    std::string bytes;
    const bool built = words::BuildWords(c.source, english, "t.txt", bytes, errors);
    EXPECT_EQ(built, c.error.empty()) << c.what;
    EXPECT_EQ(errors.empty() ? "" : errors.front(), c.error) << c.what;
  }
  std::vector<std::string> errors;
  std::string bytes;
  ASSERT_TRUE(words::BuildWords("error.other = \"a\u00f1o\"\ninstaller.completed = \"LISTO\"\n",
                                english, "t.txt", bytes, errors));
  EXPECT_NE(bytes.find("a\xA4o"), std::string::npos) << "ñ is byte A4h";
}

// The words in force are those of the directory the platform starts in.
class WordsInForce : public ::testing::TestWithParam<tests::Edition> {
 protected:
  void TearDown() override { platform::LoadWords(""); }
};

TEST_P(WordsInForce, EachEditionsFileHoldsEveryEnglishKey) {
  const auto table =
      platform::ParseWords(valm_test::ReadFile(GetParam().run / platform::kWordsFileName));
  ASSERT_TRUE(table);
  for (const auto& [key, english] : platform::DefaultWords()) {
    EXPECT_TRUE(table->contains(key)) << key;
  }
}

TEST(WordsInForce, ComeFromTheDirectoryAndFallBackToEnglish) {
  valm_test::TempDir dir;
  dir.Write(std::string(platform::kWordsFileName), "installer.completed = \"TERMINADO\"\n");
  platform::LoadWords(dir.path() / platform::kWordsFileName);
  EXPECT_EQ(platform::Word("installer.completed"), "TERMINADO");
  EXPECT_EQ(platform::Word("installer.any-key"), "any key to exit") << "a key it lacks";
  dir.Write(std::string(platform::kWordsFileName), "not a words file\n");
  platform::LoadWords(dir.path() / platform::kWordsFileName);
  EXPECT_EQ(platform::Word("installer.completed"), "COMPLETED") << "a malformed file";
  platform::LoadWords(dir.path() / "missing");
  EXPECT_EQ(platform::Word("installer.completed"), "COMPLETED");
  EXPECT_EQ(platform::Word("no.such.key"), "no.such.key");
  EXPECT_EQ(platform::RunTimeErrorReport(2, "VALMOR.HET"),
            "VALMOR.EXE: run-time error 2 (file not found): VALMOR.HET");
}

INSTANTIATE_TEST_SUITE_P(Languages, WordsInForce, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

// The installer of each edition, run on its own program directory: its lines
// in their cells inside the installer's box, whose walls stay whole.
struct InstallerCase {
  const char* language;
  const tests::Edition& edition;
  const char* installing;  // row 11 from column 45
  const char* drive;       // row 13, up to the drive letter
  const char* completed;   // row 17 from column 57
  const char* report;      // the run-time error report of a missing file
};

const InstallerCase kInstallerCases[] = {
    {"en", tests::Editions()[0], "   INSTALLING VALM ON HARD DISK", "     Enter hard disk drive C",
     "COMPLETED", "VALMOR.EXE: run-time error 2 (file not found): X.DAT"},
    {"es", tests::Editions()[1], "  INSTALANDO VALM EN DISCO DURO", "     Unidad del disco duro C",
     "TERMINADO", "VALMOR.EXE: error de ejecuci\xA2n 2 (archivo no encontrado): X.DAT"},
};

class EditionInstaller : public valm_test::ProgramTest,
                         public ::testing::WithParamInterface<InstallerCase> {
 protected:
  void SetUp() override {
    for (const auto& file : fs::directory_iterator(GetParam().edition.run)) {
      fs::copy_file(file.path(), dir_.path() / file.path().filename());
    }
    platform::DriveMap map;
    map.drives['A'] = dir_.path();
    map.drives['C'] = hard_.path();
    map.current = 'A';
    io_ = std::make_unique<platform::HeadlessPlatform>(map);
    platform::Install(io_.get());
    console::LoadScreenLibrary();
  }
  void TearDown() override { platform::LoadWords(""); }
  valm_test::TempDir hard_;
};

TEST_P(EditionInstaller, WritesItsLinesInsideTheBox) {
  io_->Code(console::kEnter);
  EXPECT_THROW(installer::Installer(installer::kInstall), platform::ScriptExhausted) << io_->Dump();
  const InstallerCase& c = GetParam();
  EXPECT_EQ(io_->Text(45, 11, static_cast<int>(std::strlen(c.installing))), c.installing);
  EXPECT_EQ(io_->Text(45, 13, 28), c.drive);
  EXPECT_EQ(io_->Text(57, 17, static_cast<int>(std::strlen(c.completed))), c.completed);
  for (int row = 10; row <= 18; ++row) {
    EXPECT_EQ(io_->Char(43, row), 0xBA) << "row " << row;  // ║
    EXPECT_EQ(io_->Char(80, row), 0xBA) << "row " << row;
  }
  EXPECT_EQ(platform::RunTimeErrorReport(2, "X.DAT"), c.report);
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionInstaller, ::testing::ValuesIn(kInstallerCases),
                         tests::ByLanguage());

// Every source of every edition is written in characters code page 437 has:
// a capital the code page lacks (Á Í Ó Ú) can only be written differently.
TEST(EditionSources, HoldOnlyCodePage437Characters) {
  for (const tests::Edition& edition : tests::Editions()) {
    for (const char* dir : {"screens", "topics", "readme", "words"}) {
      for (const auto& file : fs::directory_iterator(edition.data / dir)) {
        if (file.path().extension() != ".txt") continue;
        std::string shown = valm_test::ReadFile(file.path());
        if (std::string_view(dir) == "screens") {
          // A picture's glyph rows; its colour layers name colours by letters.
          const std::size_t glyphs = shown.find("\nglyphs\n");
          shown = shown.substr(glyphs, shown.find("\ncolours\n") - glyphs);
        }
        std::u32string text;
        ASSERT_TRUE(platform::DecodeUtf8(shown, text)) << file.path();
        int line = 1;
        for (char32_t c : text) {
          if (c == '\n') ++line;
          if (c >= 0x20 && c != 0x7F) {
            EXPECT_TRUE(platform::UnicodeToCp437(c).has_value())
                << file.path() << ":" << line << ": U+" << std::hex << static_cast<unsigned>(c);
          }
        }
      }
    }
  }
}

}  // namespace
