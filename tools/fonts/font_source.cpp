#include "tools/fonts/font_source.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "platform/cp437.h"

namespace vga_font {

namespace {

bool IsBlankByte(int byte) { return byte == 0x00 || byte == 0x20 || byte == 0xFF; }

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "XX U+YYYY" at the start of a header line; false when it is none.
bool ParseHeader(std::string_view line, int& byte, unsigned long& code_point) {
  if (line.size() < 9 || line[2] != ' ' || line.substr(3, 2) != "U+") return false;
  const auto whole = [](std::string_view digits, auto& value) {
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return error == std::errc{} && end == digits.data() + digits.size() && !digits.empty();
  };
  const std::string_view code = line.substr(5, line.find(' ', 5) - 5);
  return whole(line.substr(0, 2), byte) && whole(code, code_point);
}

}  // namespace

FontParseResult ParseFontSource(std::string_view text, const std::string& file) {
  FontParseResult result;
  const auto lines = Lines(text);
  auto error = [&](size_t line, const std::string& what) {
    result.errors.push_back(file + ":" + std::to_string(line + 1) + ": " + what);
  };
  int next_byte = 0;
  size_t at = 0;
  while (at < lines.size()) {
    const std::string_view line = lines[at];
    if (line.empty() || line[0] == '#') {
      ++at;
      continue;
    }
    int byte = -1;
    unsigned long code_point = 0;
    if (!ParseHeader(line, byte, code_point)) {
      error(at, "expected a glyph's line \"XX U+YYYY\", found \"" + std::string(line) + "\"");
      return result;
    }
    if (byte != next_byte) {
      char want[8];
      std::snprintf(want, sizeof want, "%02X", next_byte);
      error(at, std::string("expected the glyph of byte ") + want);
      return result;
    }
    if (next_byte > 0xFF) {
      error(at, "a glyph past byte FF");
      return result;
    }
    if (code_point != platform::Cp437ToUnicode(static_cast<uint8_t>(byte)))
      error(at, "byte " + std::string(line.substr(0, 2)) +
                    " is not that Unicode character in code page 437");
    Glyph& glyph = result.glyphs[static_cast<size_t>(byte)];
    for (int row = 0; row < kGlyphHeight; ++row) {
      const size_t n = at + 1 + static_cast<size_t>(row);
      if (n >= lines.size() || lines[n].size() != kGlyphWidth ||
          lines[n].find_first_not_of("#.") != std::string_view::npos) {
        error(std::min(n, lines.size() - 1), "byte " + std::string(line.substr(0, 2)) +
                                                 " needs sixteen rows of eight cells, '#' or '.'");
        return result;
      }
      uint8_t bits = 0;
      for (int x = 0; x < kGlyphWidth; ++x)
        if (lines[n][static_cast<size_t>(x)] == '#') bits |= static_cast<uint8_t>(0x80 >> x);
      glyph[static_cast<size_t>(row)] = bits;
    }
    at += 1 + kGlyphHeight;
    ++next_byte;
  }
  if (next_byte != 256) {
    error(lines.empty() ? 0 : lines.size() - 1,
          "the font ends after " + std::to_string(next_byte) + " of 256 glyphs");
    return result;
  }
  std::map<Glyph, int> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const Glyph& glyph = result.glyphs[static_cast<size_t>(byte)];
    const bool blank = glyph == Glyph{};
    char name[8];
    std::snprintf(name, sizeof name, "%02X", byte);
    if (IsBlankByte(byte)) {
      if (!blank) result.errors.push_back(file + ": byte " + name + " must be blank");
      continue;
    }
    if (blank) {
      result.errors.push_back(file + ": byte " + name + " is blank");
      continue;
    }
    const auto [found, fresh] = seen.emplace(glyph, byte);
    if (!fresh) {
      char other[8];
      std::snprintf(other, sizeof other, "%02X", found->second);
      result.errors.push_back(file + ": byte " + name + " draws like byte " + other);
    }
  }
  result.ok = result.errors.empty();
  return result;
}

std::string FontCppSource(const std::array<Glyph, 256>& glyphs) {
  std::string out =
      "// Built by valm_fontc from data/fonts/vga-8x16.txt: edit that file.\n"
      "#include \"tools/fonts/vga_font.h\"\n\n"
      "namespace vga_font {\n\n"
      "const std::array<Glyph, 256> kGlyphs = {{\n";
  for (const Glyph& glyph : glyphs) {
    out += "    {{";
    for (size_t row = 0; row < glyph.size(); ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02X", row ? ", " : "", glyph[row]);
      out += hex;
    }
    out += "}},\n";
  }
  out += "}};\n\n}  // namespace vga_font\n";
  return out;
}

}  // namespace vga_font
