#include "console/input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/test_support.h"

namespace {

using console::ReadInput;

class InputTest : public valm_test::ProgramTest {
 protected:
  InputTest() { console::MouseReset(); }
};

TEST_F(InputTest, KeysBecomeCharacterOrHundredPlusScanCode) {
  struct Case {
    uint8_t character, scan, code;
  };
  const Case cases[] = {
      {'a', 30, 'a'},  {13, 28, 13}, {27, 1, 27},  {'?', 53, 63}, {8, 14, 8},   {0, 59, 159},
      {0, 68, 168},    {0, 71, 171}, {0, 72, 172}, {0, 73, 173},  {0, 75, 175}, {0, 77, 177},
      {0, 79, 179},    {0, 80, 180}, {0, 81, 181}, {0, 84, 184},  // Shift+F1, unused by the program
      {0, 100, 200},    // Ctrl+F7 reads like a mouse movement
      {0, 0, 100},      // Ctrl+Break reads like "d"
      {0, 160, 4},      // computed modulo 256
      {0xE1, 0, 0xE1},  // a code page 437 character
  };
  for (const Case& c : cases) io_->Key(c.character, c.scan);
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInput(), c.code) << int(c.character) << "/" << int(c.scan);
  }
  EXPECT_TRUE(io_->ScriptEmpty());
}

TEST_F(InputTest, ReadKeyIgnoresTheMouse) {
  io_->LeftClick().PointerMove(0, 5).Key('x');
  EXPECT_EQ(console::ReadKey(), 'x');
}

TEST_F(InputTest, ClickCountsOnRelease) {
  io_->MouseButtons(1);
  io_->Key('k');
  // Holding the button gives nothing: the key comes first.
  EXPECT_EQ(ReadInput(), 'k');
  io_->MouseButtons(0).RightClick();
  EXPECT_EQ(ReadInput(), console::kEnter);
  EXPECT_EQ(ReadInput(), console::kHelp);
}

// The driver's position against the reference (320, 96) after a reset:
// more than 10 units up or down, more than 20 left or right, is a code.
TEST_F(InputTest, ThresholdsAreTenUnitsUpOrDownAndTwentyAcross) {
  const struct {
    int16_t x, y;
    uint8_t code;  // 'k' when the movement is no code and the key is read
  } cases[] = {
      {320, 86, 'k'},  {320, 85, console::kMouseUp},
      {320, 106, 'k'}, {320, 107, console::kMouseDown},
      {300, 96, 'k'},  {299, 96, console::kMouseLeft},
      {340, 96, 'k'},  {341, 96, console::kMouseRight},
  };
  for (const auto& c : cases) {
    console::MouseReset();
    platform::Current().MouseSetPosition(c.x, c.y);
    io_->Key('k');
    EXPECT_EQ(ReadInput(), c.code) << c.x << "," << c.y;
    if (c.code != 'k') {
      EXPECT_EQ(ReadInput(), 'k');
    }
  }
}

TEST_F(InputTest, SlowMovementAddsUp) {
  io_->PointerMove(0, 1).PointerMove(0, 1);  // 8 units each
  EXPECT_EQ(ReadInput(), console::kMouseDown);
  EXPECT_TRUE(io_->ScriptEmpty());
}

TEST_F(InputTest, HorizontalMovementNeedsThreeCells) {
  io_->PointerMove(2, 0).Key('k').PointerMove(1, 0).PointerMove(-3, 0);
  EXPECT_EQ(ReadInput(), 'k');
  EXPECT_EQ(ReadInput(), console::kMouseRight);
  EXPECT_EQ(ReadInput(), console::kMouseLeft);
}

TEST_F(InputTest, DiagonalMoveGivesVerticalAndMovesBothReferences) {
  io_->PointerMove(3, -2);
  EXPECT_EQ(ReadInput(), console::kMouseUp);
  EXPECT_EQ(console::MouseRefX, 320 + 24);
  EXPECT_EQ(console::MouseRefY, 96 - 16);
}

// A mouse driver that reports a status of the test's choosing, for the
// rules of one poll that the platform's relative driver never reaches:
// both buttons released by one read, positions past its range. Everything
// but the mouse is the in-memory platform's.
class ChosenMouse : public platform::Platform {
 public:
  explicit ChosenMouse(platform::Platform& rest) : rest_(rest) {}
  platform::MouseStatus status;

  uint8_t* Video() override { return rest_.Video(); }
  void SetCursorPosition(int row, int column) override { rest_.SetCursorPosition(row, column); }
  void SetCursorShape(uint16_t shape) override { rest_.SetCursorShape(shape); }
  uint16_t CursorShape() override { return rest_.CursorShape(); }
  bool KeyWaiting() override { return rest_.KeyWaiting(); }
  platform::KeyStroke ReadKey() override { return rest_.ReadKey(); }
  void MouseReset() override {}
  void MouseShow() override {}
  void MouseHide() override {}
  platform::MouseStatus MouseRead() override { return status; }
  void MouseSetPosition(int16_t x, int16_t y) override { status.x = x, status.y = y; }
  void WaitForInput() override { rest_.WaitForInput(); }
  void PrintChar(uint8_t character) override { rest_.PrintChar(character); }
  void EndPrintJob() override { rest_.EndPrintJob(); }
  platform::DosFiles& Files() override { return rest_.Files(); }
  [[noreturn]] void Exit(int code) override {
    rest_.Exit(code);
    std::abort();
  }
  [[noreturn]] void RunTimeError(int code, std::string_view what) override {
    rest_.RunTimeError(code, what);
    std::abort();
  }

 private:
  platform::Platform& rest_;
};

TEST_F(InputTest, OnePollTakesTheRightButtonOverTheLeftAndComparesSigned16Bit) {
  ChosenMouse mouse(*io_);
  platform::Install(&mouse);
  mouse.status = {3, 320, 96};
  io_->Key('k');
  EXPECT_EQ(ReadInput(), 'k');  // both held: nothing yet
  mouse.status.buttons = 0;
  EXPECT_EQ(ReadInput(), console::kHelp);
  // 32767 + 10 wraps to a negative number, so the reference counts as
  // above the driver: a movement up.
  console::MouseRefY = 32760;
  mouse.status.y = 32767;
  EXPECT_EQ(ReadInput(), console::kMouseUp);
  platform::Install(io_.get());
}

TEST_F(InputTest, PrecedenceWithinOnePoll) {
  struct Case {
    int columns, rows;
    uint16_t before, after;
    uint8_t code;
  };
  // Vertical movement, then horizontal, then the button; a click that
  // coincides with a movement is lost.
  const Case cases[] = {
      {3, 2, 0, 0, console::kMouseDown}, {3, 0, 1, 0, console::kMouseRight},
      {0, -2, 1, 0, console::kMouseUp},  {0, 0, 2, 0, console::kHelp},
      {0, 0, 1, 0, console::kEnter},
  };
  for (const Case& c : cases) {
    console::MouseReset();
    io_->MouseButtons(c.before);
    io_->Key('k');
    ASSERT_EQ(ReadInput(), 'k');
    io_->PointerMoveWithButtons(c.columns, c.rows, c.after);
    EXPECT_EQ(ReadInput(), c.code);
    EXPECT_FALSE(console::LeftWasDown);
    EXPECT_FALSE(console::RightWasDown);
  }
}

TEST_F(InputTest, KeyWaitsWhileTheMouseProducesCodes) {
  // The key and the mouse's two steps are all there before the first read.
  io_->Key('k').PointerMove(0, 2).WheelDown().Now();
  EXPECT_EQ(ReadInput(), console::kMouseDown);
  EXPECT_EQ(ReadInput(), console::kMouseDown);
  EXPECT_EQ(ReadInput(), 'k');
}

TEST_F(InputTest, MouseMoveToSetsTheReferenceAtFourUnitsPerCell) {
  console::MouseMoveTo(40, 20);
  EXPECT_EQ(console::MouseRefX, 160);
  EXPECT_EQ(console::MouseRefY, 80);
  EXPECT_EQ(io_->Mouse().x, 160);
  EXPECT_EQ(io_->Mouse().y, 80);
  io_->PointerMove(0, 2);
  EXPECT_EQ(ReadInput(), console::kMouseDown);
}

TEST_F(InputTest, ScriptRunningOutEndsTheWaitWithAFailure) {
  EXPECT_THROW(ReadInput(), platform::ScriptExhausted);
  EXPECT_THROW(console::ReadKey(), platform::ScriptExhausted);
}

}  // namespace
