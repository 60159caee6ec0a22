// Writes the printable ASCII glyphs of the console font as a C++ table, so
// that valm-project draws the text of its PNG charts without needing a
// console font on the machine it runs on.
//
//   valm_plot_font_table OUT.inc
#include <cstdio>
#include <string>

#include "tools/screens/console_font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: valm_plot_font_table OUT.inc\n");
    return 2;
  }
  screen_tools::Font font;
  std::string error;
  if (!screen_tools::LoadFont(VALM_PREVIEW_FONT, font, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  screen_tools::Font fallback;
  if (screen_tools::LoadFont(VALM_PREVIEW_FALLBACK_FONT, fallback, error)) {
    screen_tools::CompleteFont(font, fallback);
  }
  screen_tools::FillMissingGlyphs(font);
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated from %s: the glyphs of ' ' to '~', 8x16.\n", VALM_PREVIEW_FONT);
  for (int c = ' '; c <= '~'; ++c) {
    std::fprintf(out, "{");
    for (int y = 0; y < 16; ++y) std::fprintf(out, "0x%02X,", font.rows[static_cast<size_t>(c)][y]);
    std::fprintf(out, "},\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
