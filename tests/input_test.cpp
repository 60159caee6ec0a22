#include "console/input.h"

#include <gtest/gtest.h>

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
  io_->LeftClick().MouseMove(0, 40).Key('x');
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

TEST_F(InputTest, VerticalThresholdIsMoreThanTenUnits) {
  io_->MouseMove(0, -10).Key('k');
  EXPECT_EQ(ReadInput(), 'k');
  io_->MouseMove(0, -1);  // 11 in all from the reference
  EXPECT_EQ(ReadInput(), console::kMouseUp);
  io_->MouseMove(0, 11);
  EXPECT_EQ(ReadInput(), console::kMouseDown);
}

TEST_F(InputTest, SlowMovementAddsUp) {
  io_->MouseMove(0, 6).MouseMove(0, 6);
  EXPECT_EQ(ReadInput(), console::kMouseDown);
  EXPECT_TRUE(io_->ScriptEmpty());
}

TEST_F(InputTest, HorizontalThresholdIsMoreThanTwentyUnits) {
  io_->MouseMove(20, 0).Key('k').MouseMove(1, 0).MouseMove(-21, 0);
  EXPECT_EQ(ReadInput(), 'k');
  EXPECT_EQ(ReadInput(), console::kMouseRight);
  EXPECT_EQ(ReadInput(), console::kMouseLeft);
}

TEST_F(InputTest, DiagonalMoveGivesVerticalAndMovesBothReferences) {
  io_->MouseMove(24, -16);
  EXPECT_EQ(ReadInput(), console::kMouseUp);
  EXPECT_EQ(console::MouseRefX, 320 + 24);
  EXPECT_EQ(console::MouseRefY, 96 - 16);
}

TEST_F(InputTest, PrecedenceWithinOnePoll) {
  struct Case {
    int dx, dy;
    uint16_t before, after;
    uint8_t code;
  };
  // Vertical movement, then horizontal, then the right button, then the
  // left; a click that coincides with a movement is lost.
  const Case cases[] = {
      {24, 16, 0, 0, console::kMouseDown}, {24, 0, 3, 0, console::kMouseRight},
      {0, -16, 1, 0, console::kMouseUp},   {0, 0, 3, 0, console::kHelp},
      {0, 0, 1, 0, console::kEnter},
  };
  for (const Case& c : cases) {
    console::MouseReset();
    io_->MouseButtons(c.before);
    io_->Key('k');
    ASSERT_EQ(ReadInput(), 'k');
    io_->MouseMoveWithButtons(c.dx, c.dy, c.after);
    EXPECT_EQ(ReadInput(), c.code);
    EXPECT_FALSE(console::LeftWasDown);
    EXPECT_FALSE(console::RightWasDown);
  }
}

TEST_F(InputTest, KeyWaitsWhileTheMouseProducesCodes) {
  io_->TypeAhead({'k', 0});
  io_->MouseMove(0, 16).MouseMove(0, 16);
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
  io_->MouseMove(0, 11);
  EXPECT_EQ(ReadInput(), console::kMouseDown);
}

TEST_F(InputTest, ComparisonsAreSigned16Bit) {
  console::MouseRefY = 32760;
  io_->MouseMove(0, 32767 - 96);  // the driver at y = 32767
  io_->Key('k');
  // 32767 + 10 wraps to a negative number, so the reference counts as
  // above it: a movement up.
  EXPECT_EQ(ReadInput(), console::kMouseUp);
}

TEST_F(InputTest, ScriptRunningOutEndsTheWaitWithAFailure) {
  EXPECT_THROW(ReadInput(), platform::ScriptExhausted);
  EXPECT_THROW(console::ReadKey(), platform::ScriptExhausted);
}

}  // namespace
