// Code page 437, the character set of the PC's text mode, and the Unicode
// glyph the screen shows for each byte: bytes 1-31 and 127 are the display's
// smileys, arrows, notes and house, not controls. The one table behind the
// terminal's output and input and behind the builders of the data files,
// whose sources are UTF-8 written as the screens look.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code point of the glyph shown for a byte. Byte 0 shows blank (U+0020).
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is this code point; nullopt when code page 437 has
// no such glyph. Never byte 0: a space is byte 32.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// UnicodeToCp437, and also the characters that other code pages and input
// methods give for the same glyph (Greek beta for sharp s, micro sign for
// mu, ...): for typed characters, not for the data files' sources.
std::optional<uint8_t> TypedToCp437(char32_t code_point);

// Decodes UTF-8 by hand: the standard library's converters are deprecated,
// and iconv would not say which character is wrong. False on a malformed
// or cut-off sequence, an overlong form, a surrogate or a code point past
// U+10FFFF.
bool DecodeUtf8(std::string_view text, std::u32string& out);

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

}  // namespace platform
