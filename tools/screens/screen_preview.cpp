// Renders screen-library pictures, or a 4000-byte screen dump, to a PNG in
// the colours of a VGA text screen with an 8x16 console font.
//
//   valm_screen_preview [--font F.psf.gz] VALMOR.HET OUT.png ENTRY [ENTRY...]
//       paints the entries in order over a black screen (e.g. "0 52" for the
//       title page, "75 1" for the scenario screen over the main menu)
//   valm_screen_preview [--font F.psf.gz] --dump SCREEN.BIN OUT.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/palette.h"
#include "tools/screens/console_font.h"
#include "tools/screens/screen_source.h"

namespace {

using screen_tools::Font;
using screen_tools::LoadFont;

bool WritePng(const std::string& path, const std::array<uint8_t, 4000>& screen, const Font& font) {
  constexpr int kWidth = 640, kHeight = 400;
  std::vector<uint8_t> image(static_cast<size_t>(kWidth * kHeight * 3));
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = screen[static_cast<size_t>((row * 80 + col) * 2)];
      const uint8_t attr = screen[static_cast<size_t>((row * 80 + col) * 2 + 1)];
      // The colours the terminal shows; the high bit of the attribute blinks.
      const platform::terminal::Rgb fg = platform::terminal::VgaColour(attr & 0x0F);
      const platform::terminal::Rgb bg = platform::terminal::VgaColour((attr >> 4) & 0x07);
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = font.rows[ch][static_cast<size_t>(y)];
        for (int x = 0; x < 8; ++x) {
          const bool on = bits & (0x80 >> x);
          uint8_t* px = &image[static_cast<size_t>(((row * 16 + y) * kWidth + col * 8 + x) * 3)];
          const platform::terminal::Rgb& c = on ? fg : bg;
          px[0] = c.r;
          px[1] = c.g;
          px[2] = c.b;
        }
      }
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, &image[static_cast<size_t>(y * kWidth * 3)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Usage() {
  std::fprintf(stderr,
               "usage: valm_screen_preview [--font F.psf.gz] VALMOR.HET OUT.png ENTRY...\n"
               "       valm_screen_preview [--font F.psf.gz] --dump SCREEN.BIN OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string font_path = VALM_PREVIEW_FONT;
  if (args.size() >= 2 && args[0] == "--font") {
    font_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  Font font;
  std::string error;
  std::array<uint8_t, 4000> screen{};
  for (size_t i = 1; i < screen.size(); i += 2) screen[i] = 0x07;

  if (args.size() == 3 && args[0] == "--dump") {
    const auto dump = ReadFile(args[1]);
    if (dump.size() != screen.size()) {
      std::fprintf(stderr, "%s: a screen dump is 4000 bytes\n", args[1].c_str());
      return 1;
    }
    std::copy(dump.begin(), dump.end(), screen.begin());
    args.erase(args.begin());
  } else if (args.size() >= 3) {
    const auto library = screen_tools::ReadLibrary(ReadFile(args[0]));
    if (!library.ok) {
      std::fprintf(stderr, "%s: %s\n", args[0].c_str(), library.error.c_str());
      return 1;
    }
    for (size_t k = 2; k < args.size(); ++k) {
      int entry = -1;
      try {
        entry = std::stoi(args[k]);
      } catch (...) {
      }
      if (entry < 0 || entry >= screen_tools::kEntryCount) return Usage();
      const auto& p = library.pictures[static_cast<size_t>(entry)];
      for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
          const int r = p.top + row, c = p.left + col;
          if (r > 25 || c > 80) continue;
          const size_t at = static_cast<size_t>(((r - 1) * 80 + (c - 1)) * 2);
          screen[at] = p.Char(c, r);
          screen[at + 1] = p.Attr(c, r);
        }
    }
  } else {
    return Usage();
  }
  if (!LoadFont(font_path, font, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Font fallback;
  if (LoadFont(VALM_PREVIEW_FALLBACK_FONT, fallback, error))
    screen_tools::CompleteFont(font, fallback);
  screen_tools::FillMissingGlyphs(font);
  if (!WritePng(args[1], screen, font)) {
    std::fprintf(stderr, "%s: cannot be written\n", args[1].c_str());
    return 1;
  }
  return 0;
}
