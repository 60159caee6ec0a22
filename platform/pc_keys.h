// The PC keyboard's scan codes as the keyboard BIOS gives them, for the
// backends that turn their own key events into PC key strokes (the
// terminal's escape sequences, the browser's key events).
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform::pc_keys {

// The keys without a character.
enum NamedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kNamedKeyCount,
};

// A named key's scan codes plain, with Shift, with Ctrl and with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};
inline constexpr std::array<ScanCodes, kNamedKeyCount> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},   {75, 75, 115, 155},
    {77, 77, 116, 157}, {79, 79, 117, 159}, {80, 80, 145, 160},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
}};

// The stroke of a named key; Ctrl wins over Alt, which wins over Shift.
constexpr KeyStroke Named(NamedKey key, bool shift, bool ctrl, bool alt) {
  const ScanCodes& s = kScanCodes[key];
  return {0, ctrl ? s.ctrl : alt ? s.alt : shift ? s.shift : s.plain};
}

// Scan codes of the letter keys A to Z, for Alt and Ctrl with a letter.
inline constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                        36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                        31, 20, 22, 47, 17, 45, 21, 44};

// Alt with a digit stands for the function key of that number (0 for F10),
// for keyboards and systems that keep F1 to F10 for themselves.
constexpr KeyStroke AltDigit(char digit) {
  return {0, digit == '0' ? kScanCodes[kF10].plain
                          : static_cast<uint8_t>(kScanCodes[kF1].plain + (digit - '1'))};
}

// The keys with a character that a backend names.
inline constexpr KeyStroke kEnter{13, 28};
inline constexpr KeyStroke kEscape{27, 1};
inline constexpr KeyStroke kBackspace{8, 14};
inline constexpr KeyStroke kTab{9, 15};
inline constexpr KeyStroke kShiftTab{0, 15};
inline constexpr KeyStroke kAltBackspace{0, 14};

}  // namespace platform::pc_keys
