// The mouse driver the program sees, made from reports of the pointer's
// cell, as a terminal or the browser page gives them. Shared by those two
// backends.
//
// The program reads the mouse as a relative device and parks its
// reference on the highlighted item before each wait (column 40 and the
// item's row, 4 units a cell). A visible pointer is absolute, so the
// driver steers instead of measuring: while the pointer is over a row the
// program did not park on, each read after a park moves the driver's
// position one step (more than the program's threshold) toward the
// pointer, and the program answers by moving its bar and parking again.
// Steering ends when the parked row reaches the pointer's row, when a
// step does not move it (the end of a list) or when it passes it (items
// two rows apart). Columns are steered the same way where the program
// parks on columns other than 40 (a grid of fields, each starting at its
// parked column); where it parks on column 40 it steers by rows only, and
// sideways movement stays relative, 8 units a cell, as it steps a row of
// buttons it does not park on. Where the program does not park (after a reset), moving
// the pointer gives nothing. Steering starts when the pointer moves (not
// at its first report, which only tells where it is) and stops at a key
// or a wheel notch, so a pointer resting on the
// screen does not pull back a bar the keyboard moved.
//
// Buttons and wheel notches are queued and each read applies at most one,
// so a press and its release are seen on separate reads; a queued button
// waits until steering has brought the bar under the pointer, so a click
// runs the item it was made on.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace platform {

// A mouse report in screen cells (counted from 1).
struct MouseReport {
  // kStep: a movement of dx, dy driver units given as it is, as by a
  // mouse with no pointer on the screen.
  enum Action { kPress, kRelease, kMotion, kWheelUp, kWheelDown, kStep };
  Action action = kMotion;
  // 0 left, 1 middle, 2 right; -1 on a release that does not say which.
  // kMotion: kPlaced where a finger was put down, so the bar goes there
  // even if the pointer was already on that cell.
  int button = 0;
  static constexpr int kPlaced = 1;
  int column = 1;
  int row = 1;
  int dx = 0, dy = 0;
  int buttons = -1;  // kStep: the buttons after it (bit 0 left, bit 1 right), -1 unchanged
};

class VirtualMouse {
 public:
  // The program's park: 4 units a cell; a step of more than its threshold
  // of 10 units up or down and 20 sideways.
  static constexpr int kParkUnitsPerCell = 4;
  static constexpr int kRowStep = 11;
  static constexpr int kColumnStep = 21;
  static constexpr int kRowsOnlyColumn = 40;  // parked there, the program steers by rows only
  static constexpr int kUnitsPerCell = 8;
  static constexpr int kUnitsPerNotch = 16;
  static constexpr std::size_t kMaxQueued = 256;

  void Report(const MouseReport& report);
  MouseStatus Read();  // a steering step, or at most one queued step
  void Reset();        // centre, buttons up, nothing queued, not parked
  void SetPosition(int16_t x, int16_t y);
  bool Pending() const;
  // What a wait for a key does with the mouse: a queued left click becomes
  // true (the caller gives it as Enter); everything else queued is applied
  // to the buttons and dropped, so it is not replayed on the next screen.
  bool TakeClick();
  void DropQueued();
  void KeyPressed() { Disarm(); }
  MouseStatus Status() const { return status_; }  // as the last read left it

 private:
  struct Step {
    int dx = 0, dy = 0;
    uint16_t buttons = 0;
  };
  // What is known around a parked place on one axis: the place a step
  // away from it led to (or that it led nowhere).
  struct Neighbour {
    bool known = false;
    int at = 0;         // the parked place this is about
    bool none = false;  // a step from `at` did not move the park
    int place = 0;      // where the step led
  };
  struct Axis {
    Neighbour low, high;
  };
  int SteerDirection(const Axis& axis, int parked, int pointer, bool starts_at_park) const;
  bool SteeringDue() const;
  void Learn(Axis& axis, int from, int to, int direction);
  void Disarm() {
    armed_ = false;
    pending_dx_ = 0;
  }

  std::deque<Step> queue_;
  MouseStatus status_{0, 320, 96};
  uint16_t queued_buttons_ = 0;  // the buttons once every queued step is applied
  bool pointer_known_ = false;
  int pointer_column_ = 0, pointer_row_ = 0;
  bool armed_ = false;  // the pointer moved since the last key or notch
  int pending_dx_ = 0;  // sideways movement not yet given, in driver units
  bool parked_ = false;
  int parked_column_ = 0, parked_row_ = 0;
  // The step given since the last park, on which axis and which way.
  int stepped_rows_ = 0, stepped_columns_ = 0;
  Axis rows_, columns_;
};

}  // namespace platform
