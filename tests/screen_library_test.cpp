#include "console/screen_library.h"

#include <gtest/gtest.h>

#include <numeric>

#include "console/screen_entries.h"
#include "tests/library_fixture.h"
#include "tests/test_support.h"

namespace {

using console::ShowScreen;
using valm_test::FixtureEntries;
using valm_test::FixtureEntry;
using valm_test::LibraryBytes;

class ScreenLibraryTest : public valm_test::ProgramTest {
 protected:
  void Load(const std::vector<FixtureEntry>& entries) {
    dir_.Write("VALMOR.HET", LibraryBytes(entries));
    console::LoadScreenLibrary();
  }
  // A known background: every cell '.', attribute 07h.
  void Background() {
    for (int i = 0; i < 4000; i += 2) {
      io_->Screen()[static_cast<std::size_t>(i)] = '.';
      io_->Screen()[static_cast<std::size_t>(i) + 1] = 0x07;
    }
  }
};

TEST_F(ScreenLibraryTest, LengthTableAddsUpToTheFileSize) {
  int total = std::accumulate(console::ScreenLengths.begin(), console::ScreenLengths.end(), 0,
                              [](int sum, int16_t v) { return sum + v + 1; });
  EXPECT_EQ(total, 189693);
  for (int16_t v : console::ScreenLengths) EXPECT_EQ(v % 2, 0);
}

TEST_F(ScreenLibraryTest, LoadingScreenComesFromTheFirstTwoChunks) {
  auto entries = FixtureEntries();
  std::string bytes = LibraryBytes(entries);
  // Mark the first and last cells of entry 0 to see both chunks arrive.
  bytes[5] = 'F';
  bytes[5 + 3998] = 'L';
  dir_.Write("VALMOR.HET", bytes);
  console::LoadScreenLibrary();
  EXPECT_EQ(io_->Char(1, 1), 'F');
  EXPECT_EQ(io_->Char(80, 25), 'L');
  EXPECT_EQ(io_->Char(40, 12), 'A');
  EXPECT_EQ(io_->Attr(40, 12), 0x10);
  EXPECT_EQ(console::ScreenImage[console::kPrinterPrompt].size(), 425u);
  EXPECT_EQ(console::ScreenShown[console::kLoadingScreen], 0);
}

TEST_F(ScreenLibraryTest, SaveBuffersOnlyForFlaggedEntries) {
  auto entries = FixtureEntries();
  entries[console::kTitlePrompt].save_flag = 0;
  Load(entries);
  EXPECT_TRUE(console::ScreenSave[console::kTitlePrompt].empty());
  EXPECT_EQ(console::ScreenSave[console::kStartUpNotice].size(),
            console::ScreenImage[console::kStartUpNotice].size());
}

TEST_F(ScreenLibraryTest, ShowThenHideRestoresWhatWasUnder) {
  auto entries = FixtureEntries();
  entries[console::kStartUpNotice].left = 10;
  entries[console::kStartUpNotice].top = 5;
  Load(entries);
  Background();
  io_->Screen()[((5 - 1) * 80 + 9) * 2] = 'x';  // under the entry's first cell
  ShowScreen(console::kStartUpNotice, console::Show);
  EXPECT_EQ(io_->Char(10, 5), entries[console::kStartUpNotice].character);
  EXPECT_EQ(io_->Attr(10, 5), entries[console::kStartUpNotice].attribute);
  EXPECT_EQ(io_->Char(9, 5), '.');
  EXPECT_EQ(console::ScreenShown[console::kStartUpNotice], 1);
  // A second Show does nothing, so Hide brings back the first background.
  io_->Screen()[((5 - 1) * 80 + 9) * 2] = 'y';
  ShowScreen(console::kStartUpNotice, console::Show);
  EXPECT_EQ(io_->Char(10, 5), 'y');
  ShowScreen(console::kStartUpNotice, console::Hide);
  EXPECT_EQ(io_->Char(10, 5), 'x');
  EXPECT_EQ(console::ScreenShown[console::kStartUpNotice], 0);
  // Hide on an entry that is not shown does nothing.
  io_->Screen()[((5 - 1) * 80 + 9) * 2] = 'z';
  ShowScreen(console::kStartUpNotice, console::Hide);
  EXPECT_EQ(io_->Char(10, 5), 'z');
}

TEST_F(ScreenLibraryTest, ToggleAlternates) {
  Load(FixtureEntries());
  Background();
  ShowScreen(console::kHelpCaseDataScreen, console::Toggle);
  EXPECT_EQ(io_->Char(1, 1), 'A' + console::kHelpCaseDataScreen % 26);
  ShowScreen(console::kHelpCaseDataScreen, console::Toggle);
  EXPECT_EQ(io_->Char(1, 1), '.');
  ShowScreen(console::kHelpCaseDataScreen, console::Toggle);
  EXPECT_EQ(console::ScreenShown[console::kHelpCaseDataScreen], 1);
}

TEST_F(ScreenLibraryTest, PaintMarksShownSoAFollowingShowDoesNothing) {
  Load(FixtureEntries());
  Background();
  ShowScreen(console::kYearResultsScreen, console::Paint);
  EXPECT_EQ(console::ScreenShown[console::kYearResultsScreen], 1);
  Background();
  ShowScreen(console::kYearResultsScreen, console::Show);
  EXPECT_EQ(io_->Char(1, 1), '.');
}

TEST_F(ScreenLibraryTest, FullScreenEntryPaintReplacesEveryCell) {
  Load(FixtureEntries());
  Background();
  ShowScreen(console::kMainMenu, console::Paint);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(io_->Char(c, r), 'A' + console::kMainMenu % 26);
      ASSERT_EQ(io_->Attr(c, r), 0x10 + console::kMainMenu);
    }
  }
}

TEST_F(ScreenLibraryTest, OverScreenModesShareOneBuffer) {
  Load(FixtureEntries());
  Background();
  ShowScreen(console::kHelpResults, console::ShowOverScreen);
  EXPECT_EQ(io_->Char(1, 1), 'A' + console::kHelpResults % 26);
  // Already shown: the whole-screen copy keeps the older screen.
  io_->Screen()[0] = 'q';
  ShowScreen(console::kHelpResults, console::ShowOverScreen);
  EXPECT_EQ(io_->Char(1, 1), 'q');
  ShowScreen(console::kHelpResults, console::HideOverScreen);
  EXPECT_EQ(io_->Char(1, 1), '.');
  EXPECT_EQ(console::ScreenShown[console::kHelpResults], 0);
  // Taking down every window with mode 5 is safe: only shown ones act.
  io_->Screen()[0] = 'w';
  for (int16_t e : {console::kHelpResults, console::kHelpCaseData, console::kHelpScenario})
    ShowScreen(e, console::HideOverScreen);
  EXPECT_EQ(io_->Char(1, 1), 'w');
}

TEST_F(ScreenLibraryTest, UnknownModesAndEntriesDoNothing) {
  Load(FixtureEntries());
  Background();
  ShowScreen(console::kStartUpNotice, 6);
  ShowScreen(console::kStartUpNotice, 255);
  ShowScreen(console::kScreenCount, console::Paint);
  ShowScreen(-1, console::Paint);
  EXPECT_EQ(io_->Char(1, 1), '.');
  EXPECT_EQ(console::ScreenShown[console::kStartUpNotice], 0);
}

TEST_F(ScreenLibraryTest, EntryEndingExactlyAtAChunkEnd) {
  // No entry of the program's own table ends on a chunk boundary, so use a
  // table where entry 1 ends at byte 4096, the end of the second chunk.
  std::array<int16_t, console::kScreenCount> lengths;
  lengths.fill(6);  // one cell
  lengths[0] = 4004;
  lengths[1] = 4096 - 4005 - 1;  // 90
  std::string bytes(4005, '\0');
  bytes[1] = 80;
  bytes[2] = 25;
  bytes[3] = bytes[4] = 1;
  std::string one(static_cast<std::size_t>(lengths[1]) + 1, 'e');
  one.back() = '$';
  bytes += one;
  for (int i = 2; i < console::kScreenCount; ++i)
    bytes += std::string{1, 1, 1, 1, 1, static_cast<char>('a' + i % 26), 7};
  bytes.resize(3 * 2048, '\0');
  dir_.Write("VALMOR.HET", bytes);
  console::LoadScreenLibrary(lengths);
  EXPECT_EQ(console::ScreenImage[1].back(), '$');
  EXPECT_EQ(console::ScreenImage[2][5], 'a' + 2);
  EXPECT_EQ(console::ScreenImage[96][5], 'a' + 96 % 26);
}

TEST_F(ScreenLibraryTest, EveryEntryLoadsAcrossChunkBoundaries) {
  // Distinct contents per entry show that no byte is lost or doubled at
  // any of the 92 chunk boundaries the entries cross.
  auto entries = FixtureEntries();
  std::string bytes = LibraryBytes(entries);
  for (std::size_t i = 0; i < 189693; ++i) {
    if (i % 7 == 3) bytes[i] = static_cast<char>(i * 31 % 251);
  }
  dir_.Write("VALMOR.HET", bytes);
  console::LoadScreenLibrary();
  std::size_t offset = 0;
  for (int i = 0; i < console::kScreenCount; ++i) {
    const auto& image = console::ScreenImage[static_cast<std::size_t>(i)];
    ASSERT_EQ(std::string(image.begin(), image.end()), bytes.substr(offset, image.size())) << i;
    offset += image.size();
  }
}

TEST_F(ScreenLibraryTest, MissingFileStopsWithRunTimeError) {
  try {
    console::LoadScreenLibrary();
    FAIL() << "loaded without a file";
  } catch (const platform::RunTimeStop& stop) {
    EXPECT_EQ(stop.code, platform::kFileNotFound);
    EXPECT_NE(stop.what.find("VALMOR.HET"), std::string::npos);
  }
}

TEST_F(ScreenLibraryTest, ShortFileStops) {
  struct Case {
    std::size_t size;
    bool loads;
  };
  // The 93rd chunk must be readable in full; a last partial 128-byte
  // record counts as full.
  for (Case c : {Case{189693, false}, Case{190464, true}, Case{92 * 2048 + 15 * 128 + 1, true},
                 Case{92 * 2048 + 15 * 128, false}, Case{4000, false}, Case{0, false}}) {
    console::ResetScreenLibrary();
    dir_.Write("VALMOR.HET", LibraryBytes(FixtureEntries(), 0).substr(0, c.size) +
                                 std::string(c.size > 189693 ? c.size - 189693 : 0, '\0'));
    bool loaded = true;
    try {
      console::LoadScreenLibrary();
    } catch (const platform::RunTimeStop& stop) {
      loaded = false;
      EXPECT_EQ(stop.code, platform::kDiskReadError);
    }
    EXPECT_EQ(loaded, c.loads) << "size " << c.size;
  }
}

}  // namespace
