// Renders screen-library pictures, or a 4000-byte screen dump, to a PNG in
// the colours of a VGA text screen with an 8x16 console font.
//
//   valm_screen_preview [--font F.psf.gz] VALMOR.HET OUT.png ENTRY [ENTRY...]
//       paints the entries in order over a black screen (e.g. "0 52" for the
//       title page, "75 1" for the scenario screen over the main menu)
//   valm_screen_preview [--font F.psf.gz] --dump SCREEN.BIN OUT.png
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/palette.h"
#include "tools/screens/screen_source.h"

namespace {

struct Font {
  int height = 0;
  std::array<std::array<uint8_t, 16>, 256> rows{};  // cp437 glyph, one byte per pixel row
  std::array<bool, 256> present{};
};

// No console font of the system has every code page 437 glyph: the block
// elements and the pointers are drawn here, anything else still missing
// becomes a hollow box.
void FillMissingGlyphs(Font& font) {
  auto set = [&](uint8_t b, auto bits_of_row) {
    if (font.present[b]) return;
    for (int y = 0; y < 16; ++y) font.rows[b][static_cast<size_t>(y)] = bits_of_row(y);
    font.present[b] = true;
  };
  set(0xDC, [](int y) -> uint8_t { return y >= 8 ? 0xFF : 0; });    // lower half
  set(0xDF, [](int y) -> uint8_t { return y < 8 ? 0xFF : 0; });     // upper half
  set(0xDD, [](int) -> uint8_t { return 0xF0; });                   // left half
  set(0xDE, [](int) -> uint8_t { return 0x0F; });                   // right half
  set(0xB2, [](int y) -> uint8_t { return y % 2 ? 0xDD : 0x77; });  // dark shade
  set(0x10, [](int y) -> uint8_t {                                  // pointer right
    const int d = y < 8 ? y - 1 : 14 - y;
    return static_cast<uint8_t>(d < 0 ? 0 : (0xFF << (7 - std::min(d, 7))) & 0xFF);
  });
  set(0x11, [](int y) -> uint8_t {  // pointer left
    const int d = y < 8 ? y - 1 : 14 - y;
    return static_cast<uint8_t>(d < 0 ? 0 : 0xFF >> (7 - std::min(d, 7)));
  });
  for (int b = 0; b < 256; ++b)
    set(static_cast<uint8_t>(b), [](int y) -> uint8_t {
      return y == 2 || y == 13 ? 0x7E : y > 2 && y < 13 ? 0x42 : 0;
    });
}

std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::vector<uint8_t> data;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return data;
}

// Reads a PSF 1 or 2 console font of 8x16 glyphs with its Unicode table and
// picks the glyph of every code page 437 byte.
bool LoadFont(const std::string& path, Font& font, std::string& error) {
  const auto d = ReadGzip(path);
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<char32_t, size_t> by_unicode;
  size_t height = 0;
  if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {
    const size_t count = (d[2] & 1) ? 512 : 256;
    height = d[3];
    size_t pos = 4;
    for (size_t g = 0; g < count && pos + height <= d.size(); ++g, pos += height)
      glyphs.emplace_back(d.begin() + static_cast<long>(pos),
                          d.begin() + static_cast<long>(pos + height));
    if (d[2] & 2) {
      size_t g = 0;
      bool in_sequence = false;
      for (; pos + 1 < d.size() && g < count; pos += 2) {
        const char32_t u = static_cast<char32_t>(d[pos] | (d[pos + 1] << 8));
        if (u == 0xFFFF) {
          ++g;
          in_sequence = false;
        } else if (u == 0xFFFE) {
          in_sequence = true;
        } else if (!in_sequence && !by_unicode.contains(u)) {
          by_unicode[u] = g;
        }
      }
    }
  } else if (d.size() > 32 && d[0] == 0x72 && d[1] == 0xb5 && d[2] == 0x4a && d[3] == 0x86) {
    auto u32 = [&](size_t at) {
      return static_cast<size_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                                 (static_cast<uint32_t>(d[at + 3]) << 24));
    };
    const size_t header = u32(8), flags = u32(12), count = u32(16), bytes = u32(20);
    height = u32(24);
    if (u32(28) != 8 || bytes != height) {
      error = path + ": not an 8-pixel-wide font";
      return false;
    }
    size_t pos = header;
    for (size_t g = 0; g < count && pos + bytes <= d.size(); ++g, pos += bytes)
      glyphs.emplace_back(d.begin() + static_cast<long>(pos),
                          d.begin() + static_cast<long>(pos + bytes));
    if (flags & 1) {
      size_t g = 0;
      bool in_sequence = false;
      while (pos < d.size() && g < count) {
        const uint8_t b = d[pos];
        if (b == 0xFF) {
          ++g;
          in_sequence = false;
          ++pos;
        } else if (b == 0xFE) {
          in_sequence = true;
          ++pos;
        } else {
          int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
          char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
          for (int k = 1; k <= extra && pos + static_cast<size_t>(k) < d.size(); ++k)
            cp = (cp << 6) | (d[pos + static_cast<size_t>(k)] & 0x3F);
          pos += static_cast<size_t>(extra) + 1;
          if (!in_sequence && !by_unicode.contains(cp)) by_unicode[cp] = g;
        }
      }
    }
  } else {
    error = path + ": not a PSF console font";
    return false;
  }
  if (height != 16 || glyphs.empty()) {
    error = path + ": not an 8x16 font";
    return false;
  }
  font.height = 16;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = platform::Cp437ToUnicode(static_cast<uint8_t>(b));
    const auto found = by_unicode.find(u);
    if (found == by_unicode.end()) continue;
    std::memcpy(font.rows[static_cast<size_t>(b)].data(), glyphs[found->second].data(), 16);
    font.present[static_cast<size_t>(b)] = true;
  }
  return true;
}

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
    for (size_t b = 0; b < 256; ++b)
      if (!font.present[b] && fallback.present[b]) {
        font.rows[b] = fallback.rows[b];
        font.present[b] = true;
      }
  FillMissingGlyphs(font);
  if (!WritePng(args[1], screen, font)) {
    std::fprintf(stderr, "%s: cannot be written\n", args[1].c_str());
    return 1;
  }
  return 0;
}
