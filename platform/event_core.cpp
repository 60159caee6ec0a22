#include "platform/event_core.h"

#include <algorithm>

namespace platform {

void EventCore::SetCursorPosition(int row, int column) {
  cursor_row_ = std::clamp(row, 0, kRows - 1);
  cursor_column_ = std::clamp(column, 0, kColumns - 1);
}

bool EventCore::KeyWaiting() {
  Present();
  Pump();
  return input_.HasKey();
}

KeyStroke EventCore::ReadKey() {
  Present();
  Pump();
  while (!input_.HasKey()) {
    Block();
    // A wait can change what the screen needs (a resize, a return from
    // suspension), so it is shown again before the next look.
    Present();
    Pump();
  }
  return input_.TakeKey();
}

MouseStatus EventCore::MouseRead() {
  Present();
  Pump();
  return input_.Mouse().Read();
}

void EventCore::WaitForInput() {
  Present();
  Pump();
  if (input_.Pending()) return;
  Block();
  Pump();
}

}  // namespace platform
