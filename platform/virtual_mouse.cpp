#include "platform/virtual_mouse.h"

#include <algorithm>

namespace platform {

namespace {

uint16_t ButtonBit(int button) {
  if (button == 0) return 1;
  if (button == 2) return 2;
  if (button == 1) return 4;
  return 0;
}

int16_t Clamp(int v, int high) { return static_cast<int16_t>(std::clamp(v, 0, high)); }

// The driver's range in 80x25 text mode: 640 x 200 units.
constexpr int kMostX = kColumns * VirtualMouse::kUnitsPerCell - 1;
constexpr int kMostY = kRows * VirtualMouse::kUnitsPerCell - 1;

}  // namespace

void VirtualMouse::Report(const MouseReport& report) {
  Step step;
  if (pointer_known_) {
    step.dx = (report.column - pointer_column_) * kUnitsPerCell;
    step.dy = (report.row - pointer_row_) * kUnitsPerCell;
  }
  pointer_known_ = true;
  pointer_column_ = report.column;
  pointer_row_ = report.row;
  step.buttons = queued_buttons_;
  switch (report.action) {
    case MouseReport::kPress:
      step.buttons |= ButtonBit(report.button);
      break;
    case MouseReport::kRelease:
      step.buttons = report.button < 0 ? 0 : step.buttons & ~ButtonBit(report.button);
      break;
    case MouseReport::kWheelUp:
      step.dy -= kUnitsPerNotch;
      break;
    case MouseReport::kWheelDown:
      step.dy += kUnitsPerNotch;
      break;
    case MouseReport::kMotion:
      step.motion_only = true;
      break;
  }
  if (step.dx == 0 && step.dy == 0 && step.buttons == queued_buttons_) return;
  Push(step);
}

void VirtualMouse::Push(Step step) {
  if (step.motion_only && !queue_.empty() && queue_.back().motion_only) {
    queue_.back().dx += step.dx;
    queue_.back().dy += step.dy;
    return;
  }
  if (queue_.size() >= kMaxQueued) return;
  queued_buttons_ = step.buttons;
  queue_.push_back(step);
}

MouseStatus VirtualMouse::Read() {
  if (!queue_.empty()) {
    Step step = queue_.front();
    queue_.pop_front();
    status_.x = Clamp(status_.x + step.dx, kMostX);
    status_.y = Clamp(status_.y + step.dy, kMostY);
    status_.buttons = step.buttons;
  }
  return status_;
}

void VirtualMouse::Reset() {
  queue_.clear();
  status_ = {0, 320, 96};
  queued_buttons_ = 0;
}

void VirtualMouse::SetPosition(int16_t x, int16_t y) {
  status_.x = Clamp(x, kMostX);
  status_.y = Clamp(y, kMostY);
}

}  // namespace platform
