// Code page 437 for terminals without UTF-8: the DEC line-drawing character
// or plain ASCII stand-in of each byte. The glyphs themselves are in
// platform/cp437.h.
#pragma once

#include <cstdint>

namespace platform::terminal {

// The DEC special graphics character (as terminfo's acsc names them: 'q'
// horizontal line, 'l' top left corner, 'a' checkerboard, ...) that draws
// the byte, or 0 when there is none. Double lines draw as single ones.
char Cp437ToAcs(uint8_t byte);

// A printable ASCII character that stands in for the byte ('+' for
// corners, '#' for blocks, 'e' for accented e's, ...).
char Cp437ToAscii(uint8_t byte);

}  // namespace platform::terminal
