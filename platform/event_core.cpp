#include "platform/event_core.h"

#include <algorithm>

namespace platform {

void EventCore::SetCursorPosition(int row, int column) {
  cursor_row_ = std::clamp(row, 0, kRows - 1);
  cursor_column_ = std::clamp(column, 0, kColumns - 1);
}

void EventCore::Look() {
  Present();
  Pump();
}

bool EventCore::KeyWaiting() {
  Look();
  return input_.HasKey();
}

KeyStroke EventCore::ReadKey() {
  Look();
  while (!input_.HasKey()) {
    Block();
    // A wait can change what the screen needs (a resize, a return from
    // suspension), so it is shown again before the next look.
    Look();
  }
  return input_.TakeKey();
}

MouseStatus EventCore::MouseRead() {
  Look();
  return input_.Mouse().Read();
}

void EventCore::WaitForInput() {
  Look();
  if (input_.Pending()) return;
  Block();
  Pump();
}

}  // namespace platform
