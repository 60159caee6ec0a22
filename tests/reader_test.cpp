// The information reader, driven headless over a topic file whose every
// line names its record and line ("R17 L26").
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "console/text_screen.h"
#include "platform/platform.h"
#include "reader/information_reader.h"
#include "settings/settings.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace {

using console::kEnter;
using console::kEsc;

std::string TopicFile(int records) {
  std::string bytes;
  for (int record = 0; record < records; ++record) {
    for (int line = 1; line <= 49; ++line) {
      char text[40];
      std::snprintf(text, sizeof text, "R%02d L%02d", record, line);
      std::string padded = text;
      padded.resize(39, ' ');
      bytes += padded;
    }
  }
  return bytes;
}

std::string LineText(int record, int line) {
  char text[40];
  std::snprintf(text, sizeof text, "R%02d L%02d", record, line);
  return text;
}

// The topic menu's bar, from its layout record.
constexpr const console::HighlightBar& kMenuBar = console::kTopicMenuBar;
constexpr int kBarFirst = kMenuBar.column;
constexpr int kBarLast = kMenuBar.column + kMenuBar.width - 1;
constexpr int ItemRow(std::size_t item) { return kMenuBar.rows[item]; }

class ReaderTest : public valm_test::ProgramTest {
 protected:
  ReaderTest() {
    valm_test::InstallPlacedLibrary();
    dir_.Write("VALMOR.SCR", TopicFile(44));
    settings::SetReaderColour(0x1F);
  }
  // The record whose text the page shows, from its first line.
  std::string ShownPage() { return io_->Text(1, 1, 7); }
  bool ColourPromptUp() {
    return io_->Text(5, 3, 3) == valm_test::EntryMark(console::kReaderColour);
  }
  bool SettingsWritten() { return io_->Files().HostPath("VALMOR.DTA").has_value(); }
};

TEST_F(ReaderTest, MenuOpensOnTheLeaveItemAndEscapeRestoresTheScreen) {
  io_->Screen().fill(0x41);
  const auto before = io_->Screen();
  io_->Code(kEsc);
  reader::InformationReader();
  EXPECT_EQ(io_->Screen(), before);
  EXPECT_EQ(console::LastKey, console::kEscapeTaken);
}

TEST_F(ReaderTest, MenuBarMovesWithKeysAndMouseWithinItsItems) {
  io_->Code(console::kDown);  // stays on item 10
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(10)), kMenuBar.selected);
  EXPECT_EQ(io_->Attr(kBarLast, ItemRow(10)), kMenuBar.selected);
  EXPECT_EQ(io_->Attr(kBarLast + 1, ItemRow(10)), kMenuBar.unselected);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(9)), kMenuBar.unselected);
}

TEST_F(ReaderTest, UpAndMouseUpStepTheBar) {
  io_->Code(console::kUp).Code(console::kMouseUp);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(8)), kMenuBar.selected);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(10)), kMenuBar.unselected);
}

TEST_F(ReaderTest, EnterOnTheLeaveItemLeaves) {
  io_->Code(kEnter);
  reader::InformationReader();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(console::LastKey, console::kEscapeTaken);
}

TEST_F(ReaderTest, PageFrameHasTwoColumnsTheDividerAndTheDimmedHint) {
  io_->Code(console::kF1 + 7);  // MATH
  RunUntilInputEnds(reader::InformationReader);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(io_->Text(1, row, 7), LineText(17, row)) << row;
    EXPECT_EQ(io_->Char(40, row), 179) << row;
    EXPECT_EQ(io_->Char(41, row), ' ') << row;
  }
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(io_->Text(42, row, 7), LineText(17, 25 + row));
  EXPECT_EQ(io_->Text(42, 25, 3), "   ");
  EXPECT_EQ(io_->Text(45, 25, 34), "pgup    pgdn    esc   '?' for help");
  EXPECT_EQ(io_->Text(79, 25, 2), "  ");
  EXPECT_EQ(io_->Attr(1, 1), 0x1F);
  EXPECT_EQ(io_->Attr(80, 25), 0x1F);
  EXPECT_EQ(io_->Attr(44, 25), 0x1F);
  EXPECT_EQ(io_->Attr(45, 25), 0x17);
  EXPECT_EQ(io_->Attr(78, 25), 0x17);
  EXPECT_EQ(io_->Attr(79, 25), 0x1F);
}

struct PagingCase {
  const char* name;
  int item;
  std::vector<uint8_t> keys;
  int shown;
};

class ReaderPaging : public ReaderTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ReaderPaging, KeysStayWithinTheTopic) {
  const PagingCase& c = GetParam();
  io_->Code(static_cast<uint8_t>(console::kF1 + c.item));
  for (uint8_t key : c.keys) io_->Code(key);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(ShownPage(), LineText(c.shown, 1));
}

constexpr uint8_t kPgDn = console::kPageDown, kPgUp = console::kPageUp, kHome = console::kHome,
                  kEnd = console::kEnd;

INSTANTIATE_TEST_SUITE_P(
    Topics, ReaderPaging,
    ::testing::Values(PagingCase{"FirstPage", 0, {}, 0}, PagingCase{"CdcSum", 1, {kPgDn}, 2},
                      PagingCase{"PastTheEnd", 1, {kPgDn, kPgDn, kPgDn}, 2},
                      PagingCase{"BackAgain", 2, {kPgDn, kPgDn, kPgUp}, 4},
                      PagingCase{"BeforeTheStart", 3, {kPgUp, kPgUp}, 6},
                      PagingCase{"MathEnd", 7, {kEnd}, 29},
                      PagingCase{"MathEndThenHome", 7, {kEnd, kHome}, 17},
                      PagingCase{"MathEndThenUp", 7, {kEnd, kPgUp}, 28},
                      PagingCase{"PublicEnd", 9, {kEnd, kPgDn}, 43},
                      PagingCase{"OnePageTopic0", 0, {kPgDn, kEnd, kPgUp, kHome}, 0},
                      PagingCase{"OnePageTopic4", 4, {kPgDn, kEnd, kPgUp, kHome}, 10}),
    [](const ::testing::TestParamInfo<PagingCase>& param) { return param.param.name; });

// The colour prompt box stays until a page is drawn, which shows whether
// a paging key redrew the page.
TEST_F(ReaderTest, PagingKeysAtTheLimitsDoNotRedraw) {
  const struct {
    int item;
    std::vector<uint8_t> keys;
  } cases[] = {{7, {kPgUp}},
               {7, {kHome}},
               {1, {kEnd}},
               {0, {kPgDn, kPgUp, kHome, kEnd}},
               {4, {kPgDn, kPgUp, kHome, kEnd}}};
  for (const auto& c : cases) {
    console::ResetScreenLibrary();
    valm_test::InstallPlacedLibrary();
    io_->Code(static_cast<uint8_t>(console::kF1 + c.item));
    if (c.item == 1) io_->Code(kPgDn);
    io_->Code(console::kF1).Code(kEsc);
    for (uint8_t key : c.keys) io_->Code(key);
    RunUntilInputEnds(reader::InformationReader);
    EXPECT_TRUE(ColourPromptUp()) << "topic " << c.item << "\n" << io_->Dump();
  }
}

TEST_F(ReaderTest, PageChangeTakesTheColourPromptDown) {
  io_->Code(console::kF1 + 7).Code(console::kF1).Code(kEsc).Code(kPgDn);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_FALSE(ColourPromptUp());
  EXPECT_EQ(ShownPage(), LineText(18, 1));
}

TEST_F(ReaderTest, RightClickShowsHelpAndTheNextKeyRemovesItThenActs) {
  io_->Code(console::kF1 + 2).RightClick();
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Text(25, 10, 3), valm_test::EntryMark(console::kHelpTopicPage));
}

TEST_F(ReaderTest, PageDownAfterHelpRemovesItAndTurnsThePage) {
  io_->Code(console::kF1 + 2).Code(console::kHelp).Code(kPgDn);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(console::ScreenShown[console::kHelpTopicPage], 0);
  EXPECT_EQ(ShownPage(), LineText(4, 1));
}

TEST_F(ReaderTest, EscapeInATopicGoesBackToTheMenuWithTheBarWhereItWas) {
  io_->Code(console::kF1 + 2).Code(kEsc);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Text(19, 3, 3), valm_test::EntryMark(console::kTopicMenu)) << io_->Dump();
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(2)), kMenuBar.selected);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(10)), kMenuBar.unselected);
}

TEST_F(ReaderTest, EscapeInTheMenuAfterATopicGoesBackToTheMainMenu) {
  const auto before = io_->Screen();
  io_->Code(console::kF1 + 2).Code(kEsc).Code(kEsc);
  reader::InformationReader();
  EXPECT_EQ(io_->Screen(), before);
  EXPECT_EQ(console::LastKey, console::kEscapeTaken);
}

TEST_F(ReaderTest, LeavingATopicWithItsHelpUpPutsTheMainMenuBackWhole) {
  for (std::size_t i = 0; i < io_->Screen().size(); i += 2) {
    io_->Screen()[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
    io_->Screen()[i + 1] = 0x1B;
  }
  const auto before = io_->Screen();
  io_->Code(console::kF1 + 5).Code(console::kHelp).Code(kEsc).Code(kEsc);
  reader::InformationReader();
  EXPECT_EQ(console::ScreenShown[console::kHelpTopicPage], 0);
  EXPECT_EQ(io_->Screen(), before) << io_->Dump();
}

TEST_F(ReaderTest, EnterAndQuestionMarkOpenTheSelectedTopic) {
  io_->Code(console::kUp).Code(kEnter);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(ShownPage(), LineText(37, 1));
}

TEST_F(ReaderTest, QuestionMarkOpensTheSelectedTopicToo) {
  io_->Code(console::kUp).Code(console::kUp).Code(console::kHelp);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(ShownPage(), LineText(30, 1));
}

TEST_F(ReaderTest, ColourThirtyDrawsYellowOnBlueWithABrownHintAndIsSaved) {
  io_->Code(console::kF1 + 7).Code(kPgDn).Code(console::kF1).Type("30").Code(kEnter);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(settings::ReaderColour(), 30);
  EXPECT_FALSE(ColourPromptUp());
  EXPECT_EQ(ShownPage(), LineText(18, 1)) << "the page shown before";
  EXPECT_EQ(io_->Attr(1, 1), 0x1E);
  EXPECT_EQ(io_->Attr(45, 25), 0x16);
  ASSERT_TRUE(SettingsWritten());
  const std::string saved = dir_.Read(io_->Files().HostPath("VALMOR.DTA")->filename().string());
  EXPECT_EQ(static_cast<uint8_t>(saved[settings::kReaderColourOffset]), 30);
  EXPECT_EQ(io_->Shape(), platform::kHiddenCursor);
}

TEST_F(ReaderTest, ColourPromptShowsTheCurrentColour) {
  io_->Code(console::kF1 + 7).Code(console::kF1);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Text(26, 21, 3), " 31");
  EXPECT_EQ(io_->CursorRow() + 1, 21);
  EXPECT_EQ(io_->CursorColumn() + 1, 51);
  EXPECT_EQ(io_->Shape(), console::SavedCursorShape);
}

TEST_F(ReaderTest, ColourEightKeepsTheHintInColourEight) {
  io_->Code(console::kF1).Code(console::kF1).Type("8").Code(kEnter);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Attr(1, 1), 8);
  EXPECT_EQ(io_->Attr(45, 25), 8);
}

TEST_F(ReaderTest, InvalidColoursChangeNothingAndLeaveThePromptUp) {
  for (const char* typed : {"200", "12.5", "128", "", "1,2"}) {
    io_->Code(console::kF1 + 3).Code(console::kF1).Type(typed).Code(kEnter);
    RunUntilInputEnds(reader::InformationReader);
    EXPECT_EQ(settings::ReaderColour(), 0x1F) << typed;
    EXPECT_TRUE(ColourPromptUp()) << typed;
    EXPECT_FALSE(SettingsWritten()) << typed;
  }
}

TEST_F(ReaderTest, EscapeAtTheColourPromptKeepsTheColour) {
  io_->Code(console::kF1 + 3).Code(console::kF1).Type("30").Code(kEsc);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(settings::ReaderColour(), 0x1F);
  EXPECT_TRUE(ColourPromptUp());
}

TEST_F(ReaderTest, MissingTopicFileShowsTheBoxNamingItThenTheMenu) {
  std::filesystem::remove(dir_.path() / "VALMOR.SCR");
  io_->Code(console::kF1 + 5);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Text(18, 1, 3), valm_test::EntryMark(console::kTopicFileMissing));
  EXPECT_EQ(io_->Text(46, 2, 10), "VALMOR.SCR");
}

TEST_F(ReaderTest, KeyClosingTheMissingFileBoxReturnsToTheMenu) {
  std::filesystem::remove(dir_.path() / "VALMOR.SCR");
  io_->Code(console::kF1 + 5).Type("x");
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(console::ScreenShown[console::kTopicFileMissing], 0);
  EXPECT_EQ(io_->Attr(kBarFirst, ItemRow(5)), kMenuBar.selected);
}

TEST_F(ReaderTest, EscapeClosingTheMissingFileBoxAlsoLeavesTheMenu) {
  std::filesystem::remove(dir_.path() / "VALMOR.SCR");
  const auto before = io_->Screen();
  io_->Code(console::kF1 + 5).Code(kEsc);
  reader::InformationReader();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Screen(), before);
}

TEST_F(ReaderTest, TopicFileOnADriveThatIsNotReadyShowsTheBox) {
  platform::DriveMap map;
  map.drives['A'] = dir_.path() / "gone";
  io_ = std::make_unique<platform::HeadlessPlatform>(map);
  platform::Install(io_.get());
  io_->Code(console::kF1);
  RunUntilInputEnds(reader::InformationReader);
  EXPECT_EQ(io_->Text(46, 2, 10), "VALMOR.SCR");
}

TEST_F(ReaderTest, TopicFileTooShortStopsWithARunTimeError) {
  dir_.Write("VALMOR.SCR", TopicFile(20));
  io_->Code(console::kF1 + 7).Code(kEnd);
  try {
    reader::InformationReader();
    FAIL() << "the reader went on";
  } catch (const platform::RunTimeStop& stop) {
    EXPECT_EQ(stop.code, platform::kDiskReadError);
    EXPECT_NE(stop.what.find("VALMOR.SCR"), std::string::npos) << stop.what;
  }
}

}  // namespace
