// Keyboard and mouse input as one-byte input codes: characters as
// themselves, keys without a character as 100 + scan code, left click 13,
// right click 63, mouse moved up/left/right/down 200/201/202/203.
#pragma once

#include <cstdint>

namespace console {

inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kHelp = 63;  // "?" or a right click
inline constexpr uint8_t kF1 = 159;
inline constexpr uint8_t kF2 = 160;
inline constexpr uint8_t kF3 = 161;
inline constexpr uint8_t kF4 = 162;
inline constexpr uint8_t kF5 = 163;
inline constexpr uint8_t kF6 = 164;
inline constexpr uint8_t kF7 = 165;
inline constexpr uint8_t kF8 = 166;
inline constexpr uint8_t kF9 = 167;
inline constexpr uint8_t kF10 = 168;
inline constexpr uint8_t kHome = 171;
inline constexpr uint8_t kUp = 172;
inline constexpr uint8_t kPageUp = 173;
inline constexpr uint8_t kLeft = 175;
inline constexpr uint8_t kRight = 177;
inline constexpr uint8_t kEnd = 179;
inline constexpr uint8_t kDown = 180;
inline constexpr uint8_t kPageDown = 181;
inline constexpr uint8_t kMouseUp = 200;
inline constexpr uint8_t kMouseLeft = 201;
inline constexpr uint8_t kMouseRight = 202;
inline constexpr uint8_t kMouseDown = 203;
// What a screen that ended on Escape leaves in LastKey so that its caller
// does not take the same Escape.
inline constexpr uint8_t kEscapeTaken = 120;

// The last input code read; shared by the main menu and the screens.
extern uint8_t LastKey;

// Mouse state kept between polls.
extern bool LeftWasDown;
extern bool RightWasDown;
extern int16_t MouseRefX;
extern int16_t MouseRefY;

// Waits for a key (keyboard only).
uint8_t ReadKey();
// Waits for a key or a mouse event; the mouse is polled first.
uint8_t ReadInput();
void MouseReset();
void MouseMoveTo(int16_t column, int16_t row);

// One pass of the mouse poll; true with *code set when it produced an input.
bool PollMouse(uint8_t* code);

void ResetInputState();

}  // namespace console
