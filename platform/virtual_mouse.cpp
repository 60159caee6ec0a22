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
  const bool known = pointer_known_;
  bool moved = !known || report.column != pointer_column_ || report.row != pointer_row_;
  // Sideways movement counts from the moment the pointer takes over.
  if (pointer_known_ && armed_) {
    pending_dx_ = std::clamp(pending_dx_ + (report.column - pointer_column_) * kUnitsPerCell,
                             -kMostX, kMostX);
  }
  pointer_known_ = true;
  pointer_column_ = report.column;
  pointer_row_ = report.row;
  Step step;
  step.buttons = queued_buttons_;
  switch (report.action) {
    case MouseReport::kPress:
      if (moved && known) armed_ = true;  // a terminal that reports no motion
      step.buttons |= ButtonBit(report.button);
      break;
    case MouseReport::kRelease:
      step.buttons = report.button < 0 ? 0 : step.buttons & ~ButtonBit(report.button);
      break;
    case MouseReport::kWheelUp:
      Disarm();
      step.dy = -kUnitsPerNotch;
      break;
    case MouseReport::kWheelDown:
      Disarm();
      step.dy = kUnitsPerNotch;
      break;
    case MouseReport::kStep:
      Disarm();
      step.dx = report.dx;
      step.dy = report.dy;
      if (report.buttons >= 0) step.buttons = static_cast<uint16_t>(report.buttons);
      break;
    case MouseReport::kMotion:
      // The first report only tells where the pointer is.
      if ((moved && known) || report.button == MouseReport::kPlaced) armed_ = true;
      return;
  }
  if (step.dx == 0 && step.dy == 0 && step.buttons == queued_buttons_) return;
  if (queue_.size() >= kMaxQueued) return;
  queued_buttons_ = step.buttons;
  queue_.push_back(step);
}

// The way to step on one axis from the parked place toward the pointer:
// -1, +1 or 0. Rows are items of one row, so steering stops at a step
// that would pass the pointer; columns are fields that start at their
// parked column, so the field to reach is the last one at or before it.
int VirtualMouse::SteerDirection(const Axis& axis, int parked, int pointer,
                                 bool starts_at_park) const {
  if (pointer == parked) return 0;
  int direction = pointer > parked ? 1 : -1;
  const Neighbour& next = direction > 0 ? axis.high : axis.low;
  if (!next.known || next.at != parked) return direction;
  if (next.none) return 0;
  if (direction > 0) return next.place <= pointer ? 1 : 0;
  return starts_at_park || next.place >= pointer ? -1 : 0;
}

bool VirtualMouse::SteeringDue() const {
  if (!armed_ || !pointer_known_ || !parked_ || stepped_rows_ != 0 || stepped_columns_ != 0) {
    return false;
  }
  if (SteerDirection(rows_, parked_row_, pointer_row_, false) != 0) return true;
  return parked_column_ != kRowsOnlyColumn &&
         SteerDirection(columns_, parked_column_, pointer_column_, true) != 0;
}

bool VirtualMouse::Pending() const {
  return !queue_.empty() || SteeringDue() ||
         (armed_ && parked_ && parked_column_ == kRowsOnlyColumn && pending_dx_ != 0);
}

void VirtualMouse::Learn(Axis& axis, int from, int to, int direction) {
  Neighbour& ahead = direction > 0 ? axis.high : axis.low;
  if (to == from) {
    ahead = {true, from, true, 0};
    return;
  }
  if ((to - from) * direction < 0) return;  // the program went the other way: learn nothing
  ahead = {true, from, false, to};
  (direction > 0 ? axis.low : axis.high) = {true, to, false, from};
}

MouseStatus VirtualMouse::Read() {
  if (SteeringDue()) {
    int rows = SteerDirection(rows_, parked_row_, pointer_row_, false);
    if (rows != 0) {
      stepped_rows_ = rows;
      status_.y = Clamp(parked_row_ * kParkUnitsPerCell + rows * kRowStep, kMostY);
    } else {
      stepped_columns_ = SteerDirection(columns_, parked_column_, pointer_column_, true);
      status_.x =
          Clamp(parked_column_ * kParkUnitsPerCell + stepped_columns_ * kColumnStep, kMostX);
    }
    return status_;
  }
  if (armed_ && parked_ && parked_column_ == kRowsOnlyColumn && pending_dx_ != 0) {
    status_.x = Clamp(status_.x + pending_dx_, kMostX);
    pending_dx_ = 0;
    return status_;
  }
  if (!queue_.empty()) {
    Step step = queue_.front();
    queue_.pop_front();
    status_.x = Clamp(status_.x + step.dx, kMostX);
    status_.y = Clamp(status_.y + step.dy, kMostY);
    status_.buttons = step.buttons;
  }
  return status_;
}

bool VirtualMouse::TakeClick() {
  bool pressed = (status_.buttons & 1) != 0;
  while (!queue_.empty()) {
    Step step = queue_.front();
    queue_.pop_front();
    status_.buttons = step.buttons;
    if (step.buttons & 1) {
      pressed = true;
    } else if (pressed) {
      return true;
    }
  }
  return false;
}

void VirtualMouse::DropQueued() {
  while (!queue_.empty()) {
    const Step& step = queue_.front();
    status_.x = Clamp(status_.x + step.dx, kMostX);
    status_.y = Clamp(status_.y + step.dy, kMostY);
    status_.buttons = step.buttons;
    queue_.pop_front();
  }
  Disarm();
}

void VirtualMouse::Reset() {
  queue_.clear();
  status_ = {0, 320, 96};
  queued_buttons_ = 0;
  Disarm();
  parked_ = false;
  stepped_rows_ = stepped_columns_ = 0;
  rows_ = columns_ = {};
}

void VirtualMouse::SetPosition(int16_t x, int16_t y) {
  status_.x = Clamp(x, kMostX);
  status_.y = Clamp(y, kMostY);
  int column = status_.x / kParkUnitsPerCell, row = status_.y / kParkUnitsPerCell;
  if (parked_ && stepped_rows_ != 0) Learn(rows_, parked_row_, row, stepped_rows_);
  if (parked_ && stepped_columns_ != 0) Learn(columns_, parked_column_, column, stepped_columns_);
  stepped_rows_ = stepped_columns_ = 0;
  parked_ = true;
  parked_column_ = column;
  parked_row_ = row;
}

}  // namespace platform
