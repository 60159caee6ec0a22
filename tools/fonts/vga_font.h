// The VGA text font of code page 437, 8x16 pixels, compiled at build time
// from data/fonts/vga-8x16.txt by valm_fontc.
#pragma once

#include <array>
#include <cstdint>

namespace vga_font {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One byte per pixel row, top row first; the high bit is the leftmost pixel.
using Glyph = std::array<uint8_t, kGlyphHeight>;

// The glyph of every code page 437 byte.
extern const std::array<Glyph, 256> kGlyphs;

}  // namespace vga_font
