#include "platform/terminal/palette.h"

#include <array>

namespace platform::terminal {

namespace {

constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// DOS orders the primaries blue, green, red (bits 0, 1, 2); ANSI red,
// green, blue.
constexpr std::array<int, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int Square(int v) { return v * v; }

constexpr int Distance(Rgb a, Rgb b) {
  return Square(a.r - b.r) + Square(a.g - b.g) + Square(a.b - b.b);
}

}  // namespace

Rgb VgaColour(int dos_colour) { return kVga[dos_colour & 15]; }

int AnsiColour(int dos_colour) {
  return kDosToAnsi[dos_colour & 7] + ((dos_colour & 8) != 0 ? 8 : 0);
}

int AnsiBackground(int dos_colour) {
  constexpr int kBrown = 6, kAnsiRed = 1;
  return (dos_colour & 7) == kBrown ? kAnsiRed : AnsiColour(dos_colour);
}

namespace {

constexpr Rgb CubeOrGrey(int index) {
  if (index >= 232) {
    auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  constexpr std::array<uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

// Chosen when the program is compiled.
constexpr std::array<int, 16> kNearest = [] {
  std::array<int, 16> table{};
  for (int c = 0; c < 16; ++c) {
    int best = 16;
    for (int i = 17; i < 256; ++i) {
      if (Distance(CubeOrGrey(i), kVga[c]) < Distance(CubeOrGrey(best), kVga[c])) best = i;
    }
    table[c] = best;
  }
  return table;
}();

}  // namespace

int Nearest256(int dos_colour) { return kNearest[dos_colour & 15]; }

Rgb Xterm256Colour(int index) { return CubeOrGrey(index); }

}  // namespace platform::terminal
