// A text screen as a VGA shows it: 640x400 pixels, each cell 8x16 in the
// VGA font and the sixteen colours of text mode, saved as a PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace screen_tools {

inline constexpr int kImageWidth = 640;
inline constexpr int kImageHeight = 400;

using TextScreen = std::array<uint8_t, 4000>;  // character, attribute; row by row

// Where the text cursor is drawn: a visible cursor covers the two pixel rows
// under the glyph, in the cell's foreground colour, as the VGA draws it.
struct CursorMark {
  bool visible = false;
  int row = 0;  // from 0, as the BIOS counts
  int column = 0;
};

// Red, green and blue bytes, row by row from the top left.
std::vector<uint8_t> RenderScreen(const TextScreen& screen, const CursorMark& cursor = {});

// The same settings each time, so that a picture is remade byte for byte.
bool WriteImagePng(const std::string& path, const std::vector<uint8_t>& pixels);
// The pixels of a 640x400 PNG; false when the file is missing, damaged or of
// another size.
bool ReadImagePng(const std::string& path, std::vector<uint8_t>& pixels);

}  // namespace screen_tools
