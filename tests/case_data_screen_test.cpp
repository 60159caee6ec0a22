// The case data screen: population and reported-case entry, driven headless.
#include "screens/case_data_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "settings/settings.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace {

using console::kEnter;
using console::kEsc;

// Where the screen draws, from its layout record.
constexpr const console::HighlightBar& kBar = console::kCaseDataBar;
constexpr int kBarFirst = kBar.column;
constexpr int kBarLast = kBar.column + kBar.width - 1;
constexpr int kSelected = kBar.selected;
constexpr int kUnselected = kBar.unselected;
constexpr int16_t kRow(std::size_t selection) { return kBar.rows[selection]; }
constexpr int kYearColumn = console::kCaseDataYearColumn;
constexpr int kValueColumn = console::kCaseDataValueColumn;
constexpr int kValueWidth = console::kCaseDataValueWidth;
constexpr std::size_t kLeaveRow = 3;

constexpr std::size_t kDecadeOffset(int decade) {
  return static_cast<std::size_t>(decade - 194) * 6;
}
constexpr std::size_t kTotalBefore(int year) {
  return settings::kReportedCasesOffset + static_cast<std::size_t>(year - 1940) * 12;
}
constexpr std::size_t kInYear(int year) { return kTotalBefore(year) + 6; }

class CaseDataTest : public valm_test::ProgramTest {
 protected:
  CaseDataTest() { valm_test::InstallPlacedLibrary(); }

  bool SettingsWritten() { return io_->Files().HostPath("VALMOR.DTA").has_value(); }
  // The real at an offset of the settings file as written.
  double SavedReal(std::size_t offset) {
    const std::string bytes = dir_.Read(io_->Files().HostPath("VALMOR.DTA")->filename().string());
    return settings::DecodeReal48(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
  }
  std::string Dump() { return io_->Dump(); }
};

TEST_F(CaseDataTest, OpensOnTheLeaveRowAndEnterLeavesWithoutSaving) {
  const auto before = io_->Screen();
  io_->Code(kEnter);
  screens::CaseDataScreen();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_FALSE(SettingsWritten());
  EXPECT_EQ(io_->Screen(), before) << "the frame was not taken down";
}

TEST_F(CaseDataTest, BarStartsOnTheLeaveRowAndFollowsTheKeys) {
  RunUntilInputEnds(screens::CaseDataScreen);
  for (int column = kBarFirst; column <= kBarLast; ++column) {
    EXPECT_EQ(io_->Attr(column, kRow(kLeaveRow)), kSelected) << column;
    EXPECT_EQ(io_->Attr(column, kRow(2)), kUnselected) << column;
  }
  EXPECT_EQ(io_->Attr(kBarFirst - 1, kRow(kLeaveRow)), kUnselected);
  EXPECT_EQ(io_->Attr(kBarLast + 1, kRow(kLeaveRow)), kUnselected);
}

TEST_F(CaseDataTest, FunctionKeyMovesTheBarToItsRowFirst) {
  io_->Code(console::kF1);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(0)), kSelected);
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(kLeaveRow)), kUnselected);
  EXPECT_EQ(io_->CursorRow() + 1, kRow(0));
  EXPECT_EQ(io_->CursorColumn() + 1, kYearColumn);
}

TEST_F(CaseDataTest, MouseAndArrowsStepTheBar) {
  io_->Code(console::kMouseUp).Code(console::kUp).Code(console::kUp).Code(console::kUp);
  io_->Code(console::kUp);  // stays on row 0
  io_->Code(console::kMouseDown);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(1)), kSelected) << Dump();
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(0)), kUnselected);
}

struct YearCase {
  uint8_t key;  // F1, F2 or F3
  const char* typed;
  std::size_t selection;
  const char* shown;
  std::size_t offset;
};

class CaseDataYears : public CaseDataTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(CaseDataYears, YearIsBroughtIntoRangeShownAndStoredAndSaved) {
  const YearCase& c = GetParam();
  io_->Code(c.key).Type(c.typed).Code(kEnter).Type("150,000").Code(kEnter);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Text(kYearColumn, kRow(c.selection), 4), c.shown) << Dump();
  EXPECT_EQ(io_->Text(kValueColumn, kRow(c.selection), kValueWidth), "      150,000");
  EXPECT_EQ(settings::GetReal(c.offset), 150000);

  io_->Code(c.key).Type(c.typed).Code(kEnter).Type("150,000").Code(kEnter).Code(kEsc);
  screens::CaseDataScreen();
  ASSERT_TRUE(SettingsWritten());
  EXPECT_EQ(SavedReal(c.offset), 150000);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CaseDataYears,
    ::testing::Values(YearCase{console::kF1, "1995", 0, "1990", kDecadeOffset(199)},
                      YearCase{console::kF1, "2075", 0, "2050", kDecadeOffset(205)},
                      YearCase{console::kF1, "1899", 0, "1940", kDecadeOffset(194)},
                      YearCase{console::kF1, "", 0, "1940", kDecadeOffset(194)},
                      YearCase{console::kF2, "2100", 1, "2060", kInYear(2060)},
                      YearCase{console::kF2, "1987", 1, "1987", kInYear(1987)},
                      YearCase{console::kF3, "1900", 2, "1940", kTotalBefore(1940)},
                      YearCase{console::kF3, "19.93", 2, "1940", kTotalBefore(1940)},
                      YearCase{console::kF3, "2,01", 2, "1940", kTotalBefore(1940)}));

TEST_F(CaseDataTest, EscapeInTheYearStoresNothingButStillSavesOnLeaving) {
  const auto block_before = settings::SettingsBlock;
  io_->Code(console::kF2).Type("19").Code(kEsc).Code(kEsc);
  screens::CaseDataScreen();
  EXPECT_EQ(settings::SettingsBlock, block_before);
  EXPECT_TRUE(SettingsWritten());
}

TEST_F(CaseDataTest, CancelledValueKeepsTheYearOnScreenAndStoresNothing) {
  const auto block_before = settings::SettingsBlock;
  io_->Code(console::kF3).Type("1988").Code(kEnter).Type("77").Code(kEsc);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Text(kYearColumn, kRow(2), 4), "1988");
  EXPECT_EQ(settings::SettingsBlock, block_before);
}

TEST_F(CaseDataTest, EnterOnARowStartsItsEntryAndFieldsStartBlank) {
  settings::SetReal(kInYear(1990), 5);
  // Up three times from the leave row: row 0; Down: row 1 (in a year).
  io_->Code(console::kUp).Code(console::kUp).Code(console::kUp).Code(console::kDown);
  io_->Code(kEnter).Type("1990").Code(kEnter).Type("12").Code(kEnter);
  io_->Code(kEnter).Type("1990").Code(kEnter);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(settings::GetReal(kInYear(1990)), 12);
  EXPECT_EQ(io_->Text(kValueColumn, kRow(1), kValueWidth), std::string(kValueWidth, ' '))
      << "the old figure is shown again";
}

TEST_F(CaseDataTest, QuestionMarkInAFieldShowsHelpAndIsNeverTyped) {
  io_->Code(console::kF2).Type("19?");
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Text(17, 1, 3), valm_test::EntryMark(console::kHelpCaseDataScreen)) << Dump();
  EXPECT_EQ(io_->Text(kYearColumn, kRow(1), 4), "19  ");
}

TEST_F(CaseDataTest, KeyAfterTheHelpInAFieldTakesItDownAndIsTyped) {
  io_->Code(console::kF2).Type("19?87").Code(kEnter);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_NE(io_->Text(17, 1, 3), valm_test::EntryMark(console::kHelpCaseDataScreen)) << Dump();
  EXPECT_EQ(io_->Text(kYearColumn, kRow(1), 4), "1987");
}

struct HelpCase {
  const char* name;
  std::vector<uint8_t> codes;
  bool help_up;
};

class CaseDataHelp : public CaseDataTest, public ::testing::WithParamInterface<HelpCase> {};

// "?" in the loop toggles the help on an entry row only; a move takes it
// down.
TEST_P(CaseDataHelp, HelpIsUpOnlyWhereAndWhileItShould) {
  for (uint8_t code : GetParam().codes) io_->Code(code);
  RunUntilInputEnds(screens::CaseDataScreen);
  const bool mark_shown = io_->Text(17, 1, 3) == valm_test::EntryMark(console::kHelpCaseDataScreen);
  EXPECT_EQ(mark_shown, GetParam().help_up) << Dump();
  EXPECT_EQ(console::ScreenShown[console::kHelpCaseDataScreen], GetParam().help_up ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Toggles, CaseDataHelp,
    ::testing::Values(
        HelpCase{"OnTheLeaveRowNothing", {console::kHelp}, false},
        HelpCase{"OnAnEntryRowUp", {console::kUp, console::kHelp}, true},
        HelpCase{"SecondQuestionMarkDown", {console::kUp, console::kHelp, console::kHelp}, false},
        HelpCase{
            "ThirdUpAgain", {console::kUp, console::kHelp, console::kHelp, console::kHelp}, true},
        HelpCase{"MoveUpTakesItDown", {console::kUp, console::kHelp, console::kUp}, false},
        HelpCase{"MoveDownTakesItDown",
                 {console::kUp, console::kUp, console::kHelp, console::kDown},
                 false}),
    [](const ::testing::TestParamInfo<HelpCase>& param) { return std::string(param.param.name); });

// The mouse steps only when there is a row to go to; the arrows always
// repaint, and so take the pop-up down even on the first and last rows.
TEST_F(CaseDataTest, MouseBeyondTheEndRowsKeepsTheHelpUpWhileTheArrowsTakeItDown) {
  io_->Code(console::kUp).Code(console::kUp).Code(console::kUp);  // row 0
  io_->Code(console::kHelp).Code(console::kMouseUp);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(console::ScreenShown[console::kHelpCaseDataScreen], 1)
      << "mouse up on row 0 took the pop-up down";
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(0)), kSelected);

  Restart();
  valm_test::InstallPlacedLibrary();
  io_->Code(console::kUp).Code(console::kUp).Code(console::kUp);
  io_->Code(console::kHelp).Code(console::kUp);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(console::ScreenShown[console::kHelpCaseDataScreen], 0)
      << "Up on row 0 left the pop-up up";
  EXPECT_EQ(io_->Attr(kBarFirst, kRow(0)), kSelected);
}

TEST_F(CaseDataTest, LeavingWithTheHelpUpPutsTheMenuBackWhole) {
  for (std::size_t i = 0; i < io_->Screen().size(); i += 2) {
    io_->Screen()[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
    io_->Screen()[i + 1] = 0x1E;
  }
  const auto before = io_->Screen();
  io_->Code(console::kUp).Code(console::kHelp).Code(kEsc);
  screens::CaseDataScreen();
  EXPECT_EQ(io_->Screen(), before) << Dump();
}

TEST_F(CaseDataTest, LargeValuesAreShownInMillionsAndStoredWhole) {
  io_->Code(console::kF1).Type("1960").Code(kEnter).Type("2,500,000,000").Code(kEnter);
  RunUntilInputEnds(screens::CaseDataScreen);
  EXPECT_EQ(io_->Text(kValueColumn, kRow(0), kValueWidth), "       2,500M");
  EXPECT_EQ(settings::GetReal(kDecadeOffset(196)), 2500000000.0);
}

}  // namespace
