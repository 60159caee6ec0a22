// The two-page notice and the printing of the read-me file.
#include "documents/documents.h"

#include <gtest/gtest.h>

#include <string>

#include "console/input.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace {

using console::kEnter;
using console::kEsc;

class DocumentsTest : public valm_test::ProgramTest {
 protected:
  DocumentsTest() {
    valm_test::InstallPlacedLibrary();
    io_->Screen().fill(0x42);
    before_ = io_->Screen();
  }
  std::array<uint8_t, platform::kScreenBytes> before_{};
};

TEST_F(DocumentsTest, NoticeShowsTheFirstPageOverTheScreen) {
  EXPECT_THROW(documents::TwoPageNotice(), platform::ScriptExhausted);
  EXPECT_EQ(io_->Text(1, 1, 3), valm_test::EntryMark(console::kNoticePage1));
}

TEST_F(DocumentsTest, PageDownOrEnterShowsTheSecondPageAndNothingGoesBack) {
  for (uint8_t key : {console::kPageDown, kEnter}) {
    console::ResetScreenLibrary();
    valm_test::InstallPlacedLibrary();
    io_->Code(key).Code(console::kPageUp).Code(console::kPageDown).Code(console::kUp);
    EXPECT_THROW(documents::TwoPageNotice(), platform::ScriptExhausted);
    EXPECT_EQ(io_->Text(1, 1, 3), valm_test::EntryMark(console::kNoticePage2)) << int{key};
  }
}

TEST_F(DocumentsTest, EscapeFromEitherPagePutsTheScreenBack) {
  io_->Code(kEsc);
  documents::TwoPageNotice();
  EXPECT_EQ(io_->Screen(), before_);

  io_->Code(console::kPageDown).Code(kEsc);
  documents::TwoPageNotice();
  EXPECT_EQ(io_->Screen(), before_);
  EXPECT_EQ(console::LastKey, kEsc);
}

TEST(PrinterLine, MarginTextAndLineFeedCutToEighty) {
  const std::string margin(8, ' ');
  const std::string l71(71, 'a'), l72(72, 'b'), l100(100, 'c');
  EXPECT_EQ(documents::PrinterLine(""), margin + "\n");
  EXPECT_EQ(documents::PrinterLine("short"), margin + "short\n");
  EXPECT_EQ(documents::PrinterLine(l71), margin + l71 + "\n");
  EXPECT_EQ(documents::PrinterLine(l72), margin + l72);
  EXPECT_EQ(documents::PrinterLine(l100), margin + std::string(72, 'c'));
}

TEST_F(DocumentsTest, ReadMeIsPrintedLineByLineAfterEnter) {
  const std::string l71(71, 'a'), l72(72, 'b');
  const std::string l100 = std::string(80, 'c') + std::string(20, 'z');
  dir_.Write("VALMREAD.ME", l71 + "\r\n" + l72 + "\r\n\r\n" + l100 + "\r\nlast\r\n");
  io_->Type("xy ").Code(kEnter);
  documents::PrintReadMe();
  const std::string margin(8, ' ');
  EXPECT_EQ(io_->Printed(), margin + l71 + "\n" + margin + l72 + margin + "\n" + margin +
                                std::string(72, 'c') + margin + "last\n");
  EXPECT_EQ(io_->Printed().find('\r'), std::string::npos);
  EXPECT_EQ(io_->PrintJobs(), 1);
  EXPECT_EQ(io_->Screen(), before_);
  EXPECT_EQ(console::LastKey, kEnter);
}

TEST_F(DocumentsTest, PrinterPromptWaitsForEnterOrEscape) {
  dir_.Write("VALMREAD.ME", "text\r\n");
  io_->Type("x").Code(console::kF1);
  EXPECT_THROW(documents::PrintReadMe(), platform::ScriptExhausted);
  EXPECT_EQ(io_->Text(20, 11, 3), valm_test::EntryMark(console::kPrinterPrompt));
  EXPECT_EQ(io_->Printed(), "");
}

TEST_F(DocumentsTest, EscapeAtThePrinterPromptPrintsNothing) {
  dir_.Write("VALMREAD.ME", "text\r\n");
  io_->Code(kEsc);
  documents::PrintReadMe();
  EXPECT_EQ(io_->Printed(), "");
  EXPECT_EQ(io_->PrintJobs(), 0);
  EXPECT_EQ(io_->Screen(), before_);
}

TEST_F(DocumentsTest, MissingReadMeShowsTheBoxUntilAKeyAndPrintsNothing) {
  EXPECT_THROW(documents::PrintReadMe(), platform::ScriptExhausted);
  EXPECT_EQ(io_->Text(22, 9, 3), valm_test::EntryMark(console::kReadmeMissing));

  console::ResetScreenLibrary();
  valm_test::InstallPlacedLibrary();
  io_->Screen() = before_;
  io_->Type("q");
  documents::PrintReadMe();
  EXPECT_TRUE(io_->ScriptEmpty());
  EXPECT_EQ(io_->Screen(), before_);
  EXPECT_EQ(io_->Printed(), "");
  EXPECT_EQ(io_->PrintJobs(), 0);
}

TEST_F(DocumentsTest, ReadMeOnADriveThatIsNotReadyShowsTheBox) {
  platform::DriveMap map;
  map.drives['A'] = dir_.path() / "gone";
  io_ = std::make_unique<platform::HeadlessPlatform>(map);
  platform::Install(io_.get());
  EXPECT_THROW(documents::PrintReadMe(), platform::ScriptExhausted);
  EXPECT_EQ(io_->Text(22, 9, 3), valm_test::EntryMark(console::kReadmeMissing));
}

}  // namespace
