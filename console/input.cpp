#include "console/input.h"

#include "platform/platform.h"

namespace console {

uint8_t LastKey = 0;
bool LeftWasDown = false;
bool RightWasDown = false;
int16_t MouseRefX = 320;
int16_t MouseRefY = 96;

uint8_t ReadKey() {
  platform::KeyStroke key = platform::Current().ReadKey();
  if (key.character == 0) return static_cast<uint8_t>(100 + key.scan);  // modulo 256
  return key.character;
}

bool PollMouse(uint8_t* code) {
  platform::MouseStatus m = platform::Current().MouseRead();
  bool got = false;
  bool left = (m.buttons & 1) != 0;
  bool right = (m.buttons & 2) != 0;
  // A click counts when the button is released. Later steps overwrite the
  // code of earlier ones: vertical movement wins over horizontal, which
  // wins over the right button, which wins over the left.
  if (!left && LeftWasDown) {
    *code = kEnter;
    got = true;
  }
  LeftWasDown = left;
  if (!right && RightWasDown) {
    *code = kHelp;
    got = true;
  }
  RightWasDown = right;
  // Compared as the signed 16-bit values they are.
  int16_t x_plus = static_cast<int16_t>(m.x + 20);
  int16_t x_minus = static_cast<int16_t>(m.x - 20);
  if (MouseRefX > x_plus) {
    *code = kMouseLeft;
    got = true;
    MouseRefX = m.x;
  } else if (MouseRefX < x_minus) {
    *code = kMouseRight;
    got = true;
    MouseRefX = m.x;
  }
  int16_t y_plus = static_cast<int16_t>(m.y + 10);
  int16_t y_minus = static_cast<int16_t>(m.y - 10);
  if (MouseRefY > y_plus) {
    *code = kMouseUp;
    got = true;
    MouseRefY = m.y;
  } else if (MouseRefY < y_minus) {
    *code = kMouseDown;
    got = true;
    MouseRefY = m.y;
  }
  return got;
}

uint8_t ReadInput() {
  platform::Platform& io = platform::Current();
  uint8_t code = 0;
  while (true) {
    if (PollMouse(&code)) return code;
    if (io.KeyWaiting()) return ReadKey();
    // Sleeps until the keyboard or the mouse may have something.
    io.WaitForInput();
  }
}

void MouseReset() {
  platform::Current().MouseReset();
  LeftWasDown = false;
  RightWasDown = false;
  MouseRefX = 320;
  MouseRefY = 96;
}

void MouseMoveTo(int16_t column, int16_t row) {
  platform::Platform& io = platform::Current();
  auto x = static_cast<int16_t>(4 * column);
  auto y = static_cast<int16_t>(4 * row);
  io.MouseShow();
  io.MouseSetPosition(x, y);
  io.MouseHide();
  MouseRefX = x;
  MouseRefY = y;
}

void ResetInputState() {
  LastKey = 0;
  LeftWasDown = false;
  RightWasDown = false;
  MouseRefX = 320;
  MouseRefY = 96;
}

}  // namespace console
