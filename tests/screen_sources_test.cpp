// The picture sources and their compiler: code page 437, the format's
// checks with their file and line, and the library file they make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "reader/information_reader.h"
#include "tests/editions.h"
#include "tests/support/temp_dir.h"
#include "tests/test_support.h"
#include "tools/screens/screen_source.h"

namespace {

using screen_tools::ParsePictureSource;

// Entry 3, a 12x2 button.
std::string Source(const std::string& header, const std::string& rows) { return header + rows; }

const std::string kGoodHeader =
    "# button\n"
    "save 1\n"
    "size 12x2\n"
    "at 9 21\n"
    "colour a 6E yellow on brown\n"
    "colour ║ 1F the letter may be any glyph\n";
const std::string kGoodRows =
    "glyphs\n"
    "|  Previous  |\n"
    "| year ↑ PgUp|\n"
    "colours\n"
    "|aaaaaaaaaaaa|\n"
    "|aaaaaa║aaaaa|\n";

TEST(PictureSource, GoodSourceGivesTheEntryBytes) {
  const auto r = ParsePictureSource(Source(kGoodHeader, kGoodRows), "003-button.txt");
  ASSERT_TRUE(r.ok) << r.error;
  const auto bytes = screen_tools::EntryBytes(r.picture);
  ASSERT_EQ(bytes.size(),
            static_cast<size_t>(console::ScreenLengths[console::kButtonPreviousYear]) + 1);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 12);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[3], 9);
  EXPECT_EQ(bytes[4], 21);
  EXPECT_EQ(bytes[5], ' ');
  EXPECT_EQ(bytes[6], 0x6E);
  EXPECT_EQ(bytes[5 + 2 * 2], 'P');
  // Row 2: " year ↑ PgUp": the arrow is byte 18h, the cell under it 1Fh.
  EXPECT_EQ(bytes[5 + 2 * 18], 0x18);
  EXPECT_EQ(bytes[5 + 2 * 18 + 1], 0x1F);
  EXPECT_EQ(r.picture.Char(15, 22), 0x18);
  EXPECT_EQ(r.picture.Attr(15, 22), 0x1F);
}

TEST(PictureSource, CarriageReturnsAndCommentsBetweenBlocksAreAccepted) {
  std::string text = "# a\r\n\r\nsave 1\r\nsize 12x2\r\nat 9 21\r\ncolour a 6E\r\n" +
                     std::string("colours\r\n|aaaaaaaaaaaa|\r\n|aaaaaaaaaaaa|\r\n# between\r\n") +
                     "glyphs\r\n|  Previous  |\r\n|  year PgUp |\r\n";
  const auto r = ParsePictureSource(text, "003-button.txt");
  EXPECT_TRUE(r.ok) << r.error;
}

struct BadSource {
  const char* name;
  std::string file;
  std::string text;
  std::string where;  // "file:line"
  std::string says;
};

TEST(PictureSource, RefusesBadSourcesNamingFileAndLine) {
  const std::string rows2 =
      "glyphs\n|            |\n|            |\ncolours\n|aaaaaaaaaaaa|\n|aaaaaaaaaaaa|\n";
  const std::string hdr = "save 1\nsize 12x2\nat 9 21\ncolour a 6E\n";
  const BadSource cases[] = {
      {"cells do not match the length", "003-b.txt", "save 1\nsize 12x3\n", "003-b.txt:2",
       "holds 24 cells"},
      {"rectangle leaves the screen", "003-b.txt",
       "save 1\nsize 12x2\nat 70 21\ncolour a 6E\n" + rows2, "003-b.txt:3",
       "leaves the 80x25 screen"},
      {"rectangle below the screen", "003-b.txt",
       "save 1\nsize 12x2\nat 9 25\ncolour a 6E\n" + rows2, "003-b.txt:3",
       "leaves the 80x25 screen"},
      {"save flag zero on a shown entry", "003-b.txt",
       "save 0\nsize 12x2\nat 9 21\ncolour a 6E\n" + rows2, "003-b.txt:1", "needs 'save 1'"},
      {"glyph outside code page 437", "003-b.txt",
       hdr + "glyphs\n|     €      |\n|            |\ncolours\n", "003-b.txt:6",
       "column 6: U+20AC has no glyph"},
      {"look-alike of a glyph", "003-b.txt",
       hdr + "glyphs\n|     \u03B2      |\n|            |\ncolours\n", "003-b.txt:6",
       "column 6: U+03B2 has no glyph"},
      {"overlong UTF-8", "003-b.txt",
       hdr + "glyphs\n|\xC0\xA0           |\n|            |\ncolours\n", "003-b.txt:6",
       "not valid UTF-8"},
      {"colour letter not in the legend", "003-b.txt",
       hdr + "glyphs\n|            |\n|            |\ncolours\n|aaaaaaaaaaaa|\n|aaaaaaazaaaa|\n",
       "003-b.txt:10", "column 8: colour letter"},
      {"row too short", "003-b.txt", hdr + "glyphs\n|           |\n", "003-b.txt:6",
       "has 11 cells, the width is 12"},
      {"row without its frame", "003-b.txt", hdr + "glyphs\n|            \n", "003-b.txt:6",
       "framed by '|'"},
      {"file ends inside a block", "003-b.txt", hdr + "glyphs\n|            |\n", "003-b.txt:7",
       "ends after 1 of 2 rows"},
      {"no colour layer", "003-b.txt", hdr + "glyphs\n|            |\n|            |\n",
       "003-b.txt:8", "no 'colours' block"},
      {"unknown keyword", "003-b.txt", "save 1\nwidth 12\n", "003-b.txt:2", "unknown line"},
      {"letter given twice", "003-b.txt", "colour a 6E\ncolour a 1F\n", "003-b.txt:2",
       "given twice"},
      {"bad attribute", "003-b.txt", "colour a 6G\n", "003-b.txt:1", "two-digit hex"},
      {"rows before the size", "003-b.txt", "glyphs\n", "003-b.txt:1", "'size' must come"},
      {"file name without a number", "button.txt", hdr + rows2, "button.txt:0", "NNN-role.txt"},
      {"entry number of more than three digits", "0097-x.txt", hdr + rows2, "0097-x.txt:0",
       "NNN-role.txt"},
      {"size without its x", "003-b.txt", "size 24\n", "003-b.txt:1", "WIDTHxHEIGHT"},
      {"height beyond the screen", "000-x.txt", "save 0\nsize 25x80\n", "000-x.txt:2",
       "height 1-25"},
  };
  for (const auto& c : cases) {
    const auto r = ParsePictureSource(c.text, c.file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error.rfind(c.where + ": ", 0), 0u) << c.name << ": " << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(PictureSource, SaveFlagZeroIsFineWhereNoSaveBufferIsNeeded) {
  // Entry 52 (64 cells) is only painted.
  const auto r = ParsePictureSource("save 0\nsize 32x2\nat 25 22\ncolour a 1E\nglyphs\n|" +
                                        std::string(32, ' ') + "|\n|" + std::string(32, ' ') +
                                        "|\ncolours\n|" + std::string(32, 'a') + "|\n|" +
                                        std::string(32, 'a') + "|\n",
                                    "052-title.txt");
  EXPECT_TRUE(r.ok) << r.error;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string bytes = valm_test::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

class EditionLibrary : public ::testing::TestWithParam<tests::Edition> {};

TEST_P(EditionLibrary, SourcesCompileIntoTheLibraryTheBuildMade) {
  const auto compiled = screen_tools::CompileSourceDirectory(GetParam().data / "screens");
  ASSERT_TRUE(compiled.ok) << compiled.errors.front();
  const auto bytes = screen_tools::LibraryBytes(compiled.pictures);
  ASSERT_EQ(bytes.size(), 190464u);
  EXPECT_EQ(bytes, ReadBytes(GetParam().run / "VALMOR.HET"));
  // Entries back to back, then zero padding.
  size_t pos = 0;
  for (int i = 0; i < screen_tools::kEntryCount; ++i) {
    const auto& p = compiled.pictures[static_cast<size_t>(i)];
    EXPECT_EQ(bytes[pos + 1], p.width) << "entry " << i;
    EXPECT_EQ(bytes[pos + 2], p.height) << "entry " << i;
    pos += static_cast<size_t>(console::ScreenLengths[static_cast<size_t>(i)]) + 1;
  }
  EXPECT_EQ(pos, 189693u);
  EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<long>(pos), bytes.end(),
                          [](uint8_t b) { return b == 0; }));
  const auto back = screen_tools::ReadLibrary(bytes);
  ASSERT_TRUE(back.ok) << back.error;
  for (int i = 0; i < screen_tools::kEntryCount; ++i)
    EXPECT_EQ(back.pictures[static_cast<size_t>(i)].cells,
              compiled.pictures[static_cast<size_t>(i)].cells);
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionLibrary, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

class SourceDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& f : std::filesystem::directory_iterator(
             std::filesystem::path(VALM_SOURCE_DIR) / "data/screens"))
      if (screen_tools::EntryFromFileName(f.path().filename().string()) >= 0)
        std::filesystem::copy_file(f.path(), dir_.path() / f.path().filename());
  }
  valm_test::TempDir dir_;
};

TEST_F(SourceDirectoryTest, MissingEntryIsNamed) {
  std::filesystem::remove(dir_.path() / "040-settings-load-failed.txt");
  const auto r = screen_tools::CompileSourceDirectory(dir_.path());
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.errors.front().find("no source for entry 40"), std::string::npos);
}

TEST_F(SourceDirectoryTest, SecondSourceOfAnEntryIsRefused) {
  std::filesystem::copy_file(dir_.path() / "040-settings-load-failed.txt",
                             dir_.path() / "040-copy.txt");
  const auto r = screen_tools::CompileSourceDirectory(dir_.path());
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.errors.front().find("entry 40 is also in"), std::string::npos) << r.errors.front();
}

TEST_F(SourceDirectoryTest, OtherFilesAreIgnored) {
  dir_.Write("README.md", "not a picture");
  dir_.Write("40-short-name.txt", "not a picture either");
  EXPECT_TRUE(screen_tools::CompileSourceDirectory(dir_.path()).ok);
}

// The program's own loader takes the built library and shows entry 0.
class BuiltLibraryTest : public valm_test::ProgramTest {};

class EditionLoad : public valm_test::ProgramTest,
                    public ::testing::WithParamInterface<tests::Edition> {};

TEST_P(EditionLoad, ProgramLoadsItAndShowsTheLoadingScreen) {
  std::filesystem::copy_file(GetParam().run / "VALMOR.HET", dir_.path() / "VALMOR.HET");
  console::LoadScreenLibrary();
  const auto bytes = ReadBytes(GetParam().run / "VALMOR.HET");
  ASSERT_GE(bytes.size(), 4005u);
  EXPECT_TRUE(std::equal(bytes.begin() + 5, bytes.begin() + 4005, io_->Screen().begin()));
  for (int i = 0; i < console::kScreenCount; ++i)
    EXPECT_EQ(console::ScreenImage[static_cast<size_t>(i)].size(),
              static_cast<size_t>(console::ScreenLengths[static_cast<size_t>(i)]) + 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionLoad, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

// The project's own pictures: entries 97 on, each as long as its header
// says; the program takes the file only whole.
TEST(OwnPicturesFile, SourcesCompileIntoTheFileTheBuildMadeAndReadBack) {
  const auto compiled = screen_tools::CompileOwnDirectory(std::filesystem::path(VALM_SOURCE_DIR) /
                                                          "data/screens-own");
  ASSERT_TRUE(compiled.ok) << compiled.errors.front();
  const auto bytes = screen_tools::OwnPictureBytes(compiled.pictures);
  EXPECT_EQ(bytes, ReadBytes(std::filesystem::path(VALM_RUN_DIR) / "VALMOWN.HET"));
  const auto back = screen_tools::ReadOwnPictures(bytes);
  ASSERT_TRUE(back.ok) << back.error;
  ASSERT_EQ(back.pictures.size(), static_cast<size_t>(console::kOwnPictureCount));
  for (size_t k = 0; k < back.pictures.size(); ++k) {
    EXPECT_EQ(back.pictures[k].entry, console::kFirstOwnPicture + static_cast<int>(k));
    EXPECT_EQ(back.pictures[k].cells, compiled.pictures[k].cells);
  }
  // Cut anywhere, it is refused.
  for (size_t cut : {size_t{3}, size_t{100}, bytes.size() - 1}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(screen_tools::ReadOwnPictures(part).ok) << cut;
  }
}

TEST(OwnPicturesFile, EntriesFollowOnFromTheLibrarysAndStayOutOfIt) {
  const std::filesystem::path own = std::filesystem::path(VALM_SOURCE_DIR) / "data/screens-own";
  struct Case {
    const char* removed;
    const char* added;  // a copy of the frame under this name
    bool library;       // added to a copy of the library's sources instead
    const char* says;
  };
  const Case cases[] = {
      {"098-chart-help.txt", "", false, "entry 99 where entry 98 comes next"},
      {"", "119-chart-more.txt", false, "23 pictures, not the 22"},
      {"", "097-chart-frame.txt", true, "is none of the library's 0-96"},
  };
  for (const Case& c : cases) {
    valm_test::TempDir dir;
    const std::filesystem::path from =
        c.library ? std::filesystem::path(VALM_SOURCE_DIR) / "data/screens" : own;
    for (const auto& f : std::filesystem::directory_iterator(from))
      if (f.path().extension() == ".txt" && f.path().filename() != c.removed)
        std::filesystem::copy_file(f.path(), dir.path() / f.path().filename());
    if (*c.added != '\0')
      std::filesystem::copy_file(own / "097-chart-frame.txt", dir.path() / c.added);
    const std::vector<std::string> errors =
        c.library ? screen_tools::CompileSourceDirectory(dir.path()).errors
                  : screen_tools::CompileOwnDirectory(dir.path()).errors;
    ASSERT_FALSE(errors.empty()) << c.says;
    EXPECT_NE(errors.front().find(c.says), std::string::npos) << errors.front();
  }
}

TEST_F(BuiltLibraryTest, ProgramTakesTheOwnPicturesOnlyWhole) {
  CopyDistributed("VALMOWN.HET");
  ASSERT_TRUE(console::LoadOwnPictures());
  EXPECT_EQ(console::OwnImage.size(), static_cast<size_t>(console::kOwnPictureCount));
  // Painted where its header says: the frame's top left corner.
  console::ShowScreen(console::kChartFrame, console::Paint);
  EXPECT_EQ(io_->Char(8, 1), 0xCB);  // ╦
  const auto bytes = ReadBytes(std::filesystem::path(VALM_RUN_DIR) / "VALMOWN.HET");
  for (size_t cut : {size_t{0}, size_t{4}, bytes.size() - 1}) {
    dir_.Write("VALMOWN.HET", std::string(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(console::LoadOwnPictures()) << cut;
    EXPECT_FALSE(console::OwnPicturesLoaded()) << cut;
  }
  std::filesystem::remove(dir_.path() / "VALMOWN.HET");
  EXPECT_FALSE(console::LoadOwnPictures());
}

TEST_F(BuiltLibraryTest, MissingTopicFileBoxShowsTheNameAfterABlank) {
  CopyDistributed("VALMOR.HET");
  console::LoadScreenLibrary();
  io_->Code(console::kF1);
  EXPECT_THROW(reader::InformationReader(), platform::ScriptExhausted) << io_->Dump();
  EXPECT_EQ(io_->Text(45, 2, 11), " VALMOR.SCR") << io_->Dump();
}

}  // namespace
