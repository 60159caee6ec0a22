#include "tools/screens/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/cp437.h"

namespace screen_tools {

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

namespace {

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

}  // namespace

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

void CompleteFont(Font& font, const Font& fallback) {
  for (size_t b = 0; b < 256; ++b)
    if (!font.present[b] && fallback.present[b]) {
      font.rows[b] = fallback.rows[b];
      font.present[b] = true;
    }
}

}  // namespace screen_tools
