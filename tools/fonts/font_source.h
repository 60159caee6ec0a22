// The readable source of the VGA font: 256 blocks in byte order, each a line
// "XX U+YYYY c" and sixteen rows of eight cells, '#' lit and '.' dark;
// '#' lines outside the blocks and blank lines between them are comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/fonts/vga_font.h"

namespace vga_font {

struct FontParseResult {
  bool ok = false;
  std::array<Glyph, 256> glyphs{};
  std::vector<std::string> errors;  // "file:line: what is wrong"
};

// Parses and checks a source: every byte once and in order, its Unicode
// character the one code page 437 shows, bytes 00, 20 and FF blank and every
// other glyph lit and unlike all the rest.
FontParseResult ParseFontSource(std::string_view text, const std::string& file);

// The C++ source that defines kGlyphs.
std::string FontCppSource(const std::array<Glyph, 256>& glyphs);

}  // namespace vga_font
