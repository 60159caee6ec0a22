// Code page 437, the character set of the colour text screen, and its
// Unicode glyphs: the pictures' sources are written in UTF-8 as they look.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace screen_tools {

// The glyph each byte shows on a standard display (0x01-0x1F and 0x7F are
// the display's graphic characters, not controls). Byte 0 has no glyph.
extern const std::array<char32_t, 256> kCp437Glyphs;

std::optional<uint8_t> Cp437FromUnicode(char32_t glyph);

}  // namespace screen_tools
