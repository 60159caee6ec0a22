// The mouse driver the program sees, made from reports of the pointer's
// cell, as a terminal or the browser page gives them. Shared by those two
// backends.
//
// The backend reports the pointer's cell; the driver's position
// moves by the pointer's movement, 8 units per cell as in 80x25 text mode,
// and is clamped to the driver's 640 x 200 range. A wheel notch moves it
// 16 units up or down, more than the program's thresholds, so scrolling
// steps a highlight. Reports are queued and each read applies at most one,
// so a press and its release are seen on separate reads; movements in a
// row are added up into one step, as a driver adds up mickeys between
// reads.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace platform {

// A mouse report in screen cells (counted from 1).
struct MouseReport {
  enum Action { kPress, kRelease, kMotion, kWheelUp, kWheelDown };
  Action action = kMotion;
  int button = 0;  // 0 left, 1 middle, 2 right; -1 on a release that does not say which
  int column = 1;
  int row = 1;
};

class VirtualMouse {
 public:
  static constexpr int kUnitsPerCell = 8;
  static constexpr int kUnitsPerNotch = 16;
  static constexpr std::size_t kMaxQueued = 256;

  void Report(const MouseReport& report);
  MouseStatus Read();  // applies at most one queued step
  void Reset();        // centre, buttons up, nothing queued
  void SetPosition(int16_t x, int16_t y);
  bool Pending() const { return !queue_.empty(); }
  MouseStatus Status() const { return status_; }  // as the last read left it

 private:
  struct Step {
    int dx = 0, dy = 0;
    uint16_t buttons = 0;
    bool motion_only = false;
  };
  void Push(Step step);

  std::deque<Step> queue_;
  MouseStatus status_{0, 320, 96};
  uint16_t queued_buttons_ = 0;  // the buttons once every queued step is applied
  bool pointer_known_ = false;
  int pointer_column_ = 0, pointer_row_ = 0;
};

}  // namespace platform
