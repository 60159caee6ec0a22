// What every backend of the platform shares: video memory, the cursor,
// the keyboard buffer and the mouse driver, and the reads and waits over
// them. A backend gives three hooks: Present shows the screen as the
// program has left it, Pump takes in what the user has done without
// waiting, and Block sleeps until the user may have done something more.
// So the terminal, the browser and the tests' in-memory platform keep the
// same DOS behaviour: a bounded keyboard buffer, a clamped mouse and
// cursor, KeyWaiting alike.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input_queue.h"
#include "platform/platform.h"

namespace platform {

class EventCore : public Platform {
 public:
  uint8_t* Video() final { return video_.data(); }

  void SetCursorPosition(int row, int column) final;
  void SetCursorShape(uint16_t shape) final { shape_ = shape; }
  uint16_t CursorShape() final { return shape_; }

  bool KeyWaiting() final;
  KeyStroke ReadKey() final;

  void MouseReset() final { input_.Mouse().Reset(); }
  void MouseShow() final {}
  void MouseHide() final {}
  MouseStatus MouseRead() final;
  void MouseSetPosition(int16_t x, int16_t y) final { input_.Mouse().SetPosition(x, y); }

  void WaitForInput() final;

 protected:
  // The cursor shape of a PC at power-on: an underline.
  static constexpr uint16_t kStartShape = 0x0607;

  virtual void Present() = 0;
  virtual void Pump() = 0;
  virtual void Block() = 0;

  const std::array<uint8_t, kScreenBytes>& Screen() const { return video_; }
  std::array<uint8_t, kScreenBytes>& Screen() { return video_; }
  int CursorRow() const { return cursor_row_; }  // counted from 0
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return (shape_ & kHiddenCursor) == 0; }
  InputQueue& Input() { return input_; }
  const InputQueue& Input() const { return input_; }

 private:
  // Shows the screen and takes in what has arrived, without waiting.
  void Look();

  std::array<uint8_t, kScreenBytes> video_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  uint16_t shape_ = kStartShape;
  InputQueue input_;
};

}  // namespace platform
