// The sixteen colours of the PC's text mode, in DOS order (0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey ...
// 15 white), and how each reaches a terminal: as the exact VGA colour, as
// the nearest entry of the 256-colour palette, or as one of the 16 ANSI
// colours, whose order differs.
#pragma once

#include <cstdint>

namespace platform::terminal {

struct Rgb {
  uint8_t r, g, b;
};

// The VGA text-mode palette.
Rgb VgaColour(int dos_colour);

// ANSI colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white; +8 bright) of a DOS colour.
int AnsiColour(int dos_colour);

// The ANSI colour a DOS background shows as: its AnsiColour, except brown.
// The terminals' "yellow" is as light as the yellow and light cyan letters
// that the highlight bars and buttons draw on brown, so brown shows red,
// the dark warm colour nearest it.
int AnsiBackground(int dos_colour);

// The entry of the xterm 256-colour palette nearest to a DOS colour, taken
// from the colour cube and the grey ramp (16-255) only: entries 0-15 are
// the user's theme and may be anything.
int Nearest256(int dos_colour);

// The colour of an entry 16-255 of the xterm 256-colour palette.
Rgb Xterm256Colour(int index);

}  // namespace platform::terminal
