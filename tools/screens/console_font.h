// Console fonts (PSF 1 and 2, gzipped) read as the glyphs of the code page
// 437 bytes, for the tools that draw text into images.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace screen_tools {

struct Font {
  int height = 0;
  std::array<std::array<uint8_t, 16>, 256> rows{};  // cp437 glyph, one byte per pixel row
  std::array<bool, 256> present{};
};

// Reads an 8x16 console font with its Unicode table and picks the glyph of
// every code page 437 byte; false with `error` set when it cannot.
bool LoadFont(const std::string& path, Font& font, std::string& error);

// The glyphs still missing taken from `fallback`, then the block elements
// and pointers drawn, anything else a hollow box.
void CompleteFont(Font& font, const Font& fallback);
void FillMissingGlyphs(Font& font);

}  // namespace screen_tools
