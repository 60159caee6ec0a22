// Compiles the VGA font's readable source into the C++ table the picture
// tools draw with: valm_fontc SOURCE.txt OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/data_file.h"
#include "tools/fonts/font_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: valm_fontc SOURCE.txt OUTPUT.cpp\n");
    return 2;
  }
  std::string text;
  if (!tools::ReadWholeFile(argv[1], text)) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  const auto font = vga_font::ParseFontSource(text, argv[1]);
  if (!font.ok) {
    for (const auto& e : font.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  if (!tools::WriteDataFile(argv[2], vga_font::FontCppSource(font.glyphs))) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
