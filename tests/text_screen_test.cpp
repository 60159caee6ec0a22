#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

using console::GotoCell;
using console::PaintAttr;
using console::WriteAt;

class TextScreenTest : public valm_test::ProgramTest {};

TEST_F(TextScreenTest, WriteAtTakesTheAttributeOfTheFirstCell) {
  PaintAttr(0x1E, 1, 3, 10);
  PaintAttr(0x4F, 1, 3, 11);
  WriteAt("ab", 10, 3);
  EXPECT_EQ(io_->Text(10, 3, 2), "ab");
  EXPECT_EQ(io_->Attr(10, 3), 0x1E);
  EXPECT_EQ(io_->Attr(11, 3), 0x1E);
}

TEST_F(TextScreenTest, WriteAtRunsOnIntoTheNextRow) {
  WriteAt("12345", 78, 4);
  EXPECT_EQ(io_->Text(78, 4, 3), "123");
  EXPECT_EQ(io_->Text(1, 5, 2), "45");
  EXPECT_EQ(console::CursorCol, 1);  // the cursor does not move
}

TEST_F(TextScreenTest, PaintAttrChangesOnlyAttributes) {
  WriteAt("xyz", 1, 1);
  PaintAttr(0x3F, 3, 1, 1);
  EXPECT_EQ(io_->Text(1, 1, 3), "xyz");
  EXPECT_EQ(io_->Attr(3, 1), 0x3F);
  EXPECT_EQ(io_->Attr(4, 1), 0x07);
  PaintAttr(0x3F, 2, 2, 80);  // run-on
  EXPECT_EQ(io_->Attr(80, 2), 0x3F);
  EXPECT_EQ(io_->Attr(1, 3), 0x3F);
  PaintAttr(0x11, 0, 5, 5);
  PaintAttr(0x11, -3, 5, 5);
  EXPECT_EQ(io_->Attr(5, 5), 0x07);
  PaintAttr(0x1234, 1, 5, 5);  // only the low byte
  EXPECT_EQ(io_->Attr(5, 5), 0x34);
}

TEST_F(TextScreenTest, GotoCellClamps) {
  struct Case {
    int16_t column, row, want_column, want_row;
  };
  for (Case c :
       {Case{0, 30, 1, 25}, Case{81, 0, 80, 1}, Case{-5, -5, 1, 1}, Case{40, 12, 40, 12}}) {
    GotoCell(c.column, c.row);
    EXPECT_EQ(console::CursorCol, c.want_column);
    EXPECT_EQ(console::CursorRow, c.want_row);
    EXPECT_EQ(io_->CursorColumn(), c.want_column - 1);
    EXPECT_EQ(io_->CursorRow(), c.want_row - 1);
  }
}

TEST_F(TextScreenTest, CursorPutKeepsAttributeAndStopsAtColumnEighty) {
  PaintAttr(0x70, 2, 13, 79);
  GotoCell(79, 13);
  console::CursorPut('C');
  console::CursorPut('D');
  console::CursorPut('E');
  EXPECT_EQ(io_->Text(79, 13, 2), "CE");
  EXPECT_EQ(io_->Attr(80, 13), 0x70);
  EXPECT_EQ(console::CursorCol, 80);
  EXPECT_EQ(io_->Char(1, 14), ' ');
}

TEST_F(TextScreenTest, CursorShapeIsSavedAndSet) {
  io_->SetCursorShape(0x0D0E);
  console::SaveCursorShape();
  EXPECT_EQ(console::SavedCursorShape, 0x0D0E);
  console::SetCursorShape(platform::kHiddenCursor);
  EXPECT_EQ(io_->Shape(), 0x2000);
}

}  // namespace
