// The keyboard buffer and mouse driver that every backend fills, on their
// own and as the program reads them through the in-memory platform.
#include "platform/input_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/input.h"
#include "platform/event_core.h"
#include "tests/test_support.h"

namespace {

using platform::InputQueue;
using platform::KeyStroke;
using platform::MouseReport;

KeyStroke Numbered(std::size_t i) {
  return {static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>(i >> 8)};
}

MouseReport At(MouseReport::Action action, int button, int column, int row) {
  MouseReport r;
  r.action = action;
  r.button = button;
  r.column = column;
  r.row = row;
  return r;
}

TEST(InputQueue, MoreKeysThanItHoldsDeliverExactlyItsCapacityInOrder) {
  InputQueue queue;
  for (std::size_t i = 0; i < InputQueue::kMaxKeys + 44; ++i) queue.AddKey(Numbered(i));
  std::vector<std::size_t> taken;
  while (queue.HasKey()) {
    const KeyStroke k = queue.TakeKey();
    taken.push_back(k.character | std::size_t{k.scan} << 8);
  }
  ASSERT_EQ(taken.size(), InputQueue::kMaxKeys);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
  // Once there is room again, keys are taken in once more.
  queue.AddKey({'z', 44});
  EXPECT_TRUE(queue.HasKey());
}

TEST(InputQueue, AMouseStepIsPendingButNoKey) {
  InputQueue queue;
  EXPECT_FALSE(queue.Pending());
  queue.AddMouse(At(MouseReport::kMotion, 0, 10, 10));  // where the pointer is: no step
  EXPECT_FALSE(queue.Pending());
  queue.AddMouse(At(MouseReport::kPress, 0, 10, 10));
  EXPECT_TRUE(queue.Pending());
  EXPECT_FALSE(queue.HasKey());
  queue.AddKey({'k', 37});
  EXPECT_TRUE(queue.HasKey());
}

// What the mouse did while the program waited for a key changes the
// driver's state and is not replayed afterwards as movements and clicks.
TEST(InputQueue, TakingAKeyAppliesTheMouseStepsBeforeIt) {
  InputQueue queue;
  queue.AddMouse(At(MouseReport::kMotion, 0, 41, 13));
  queue.AddMouse(At(MouseReport::kPress, 0, 43, 12));
  queue.AddMouse(At(MouseReport::kRelease, 0, 43, 12));
  queue.AddMouse(At(MouseReport::kPress, 2, 43, 12));
  queue.AddKey({'k', 37});
  EXPECT_EQ(queue.TakeKey().character, 'k');
  EXPECT_FALSE(queue.Pending());
  const platform::MouseStatus status = queue.Mouse().Read();
  EXPECT_EQ(status.x, 320 + 16);
  EXPECT_EQ(status.y, 96 - 8);
  EXPECT_EQ(status.buttons, 2);  // the right button is still held
}

// The tests' platform is the users' input path: the same bounds hold for
// the program reading through it.
class EventCoreTest : public valm_test::ProgramTest {};

TEST_F(EventCoreTest, TypedAheadKeysBeyondTheBufferAreDropped) {
  for (std::size_t i = 0; i < InputQueue::kMaxKeys + 10; ++i) {
    io_->TypeAhead({static_cast<uint8_t>('a' + i % 26), 0});
  }
  for (std::size_t i = 0; i < InputQueue::kMaxKeys; ++i) {
    ASSERT_EQ(console::ReadKey(), 'a' + i % 26) << i;
  }
  EXPECT_THROW(console::ReadKey(), platform::ScriptExhausted);
}

TEST_F(EventCoreTest, CursorAndMouseStayOnTheScreen) {
  const struct {
    int row, column;
    int want_row, want_column;
  } cursors[] = {{-1, -5, 0, 0}, {24, 79, 24, 79}, {25, 80, 24, 79}, {300, 3, 24, 3}};
  for (const auto& c : cursors) {
    io_->SetCursorPosition(c.row, c.column);
    EXPECT_EQ(io_->CursorRow(), c.want_row);
    EXPECT_EQ(io_->CursorColumn(), c.want_column);
  }
  io_->MouseSetPosition(1000, -5);
  EXPECT_EQ(io_->MouseRead().x, 639);
  EXPECT_EQ(io_->MouseRead().y, 0);
  // The pointer stops at the screen's edge, and the driver at its range.
  io_->MouseSetPosition(630, 190);
  io_->PointerMove(100, 100);
  const platform::MouseStatus moved = io_->MouseRead();
  EXPECT_EQ(moved.x, 639);
  EXPECT_EQ(moved.y, 199);
}

TEST_F(EventCoreTest, AKeyIsWaitingBehindAMouseStep) {
  io_->LeftClick().Key('k').Now();
  EXPECT_TRUE(io_->KeyWaiting());
  EXPECT_EQ(io_->MouseRead().buttons, 1);  // the key stays in the buffer meanwhile
  EXPECT_TRUE(io_->KeyWaiting());
  EXPECT_EQ(console::ReadKey(), 'k');
  EXPECT_EQ(io_->MouseRead().buttons, 0);  // the release went with the key
  EXPECT_TRUE(io_->ScriptEmpty());
}

}  // namespace
