// Code page 437, the character set of the PC's text mode, as the terminal
// shows it: a Unicode glyph for every byte (the smileys, arrows and notes of
// 1-31 and the house of 127 included), and for terminals without UTF-8 the
// DEC line-drawing character or plain ASCII stand-in of each byte.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::terminal {

// The Unicode code point shown for a character byte. Byte 0 shows blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is this code point (a few look-alikes included),
// for typed characters; nullopt when code page 437 has no such glyph.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// The DEC special graphics character (as terminfo's acsc names them: 'q'
// horizontal line, 'l' top left corner, 'a' checkerboard, ...) that draws
// the byte, or 0 when there is none. Double lines draw as single ones.
char Cp437ToAcs(uint8_t byte);

// A printable ASCII character that stands in for the byte ('+' for
// corners, '#' for blocks, 'e' for accented e's, ...).
char Cp437ToAscii(uint8_t byte);

// Appends the UTF-8 encoding of a code point.
template <typename String>
void AppendUtf8(String& out, char32_t cp) {
  using C = typename String::value_type;
  if (cp < 0x80) {
    out.push_back(static_cast<C>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<C>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<C>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<C>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<C>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<C>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<C>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace platform::terminal
