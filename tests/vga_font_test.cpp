#include "tools/fonts/vga_font.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/fonts/font_source.h"

namespace {

using vga_font::Glyph;
using vga_font::kGlyphs;

std::string FontSource() { return valm_test::ReadFile(VALM_SOURCE_DIR "/data/fonts/vga-8x16.txt"); }

int LitPixels(const Glyph& glyph) {
  int lit = 0;
  for (uint8_t row : glyph) lit += std::popcount(row);
  return lit;
}

TEST(VgaFont, EveryGlyphButTheBlanksIsLitAndUnlikeTheRest) {
  std::set<Glyph> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const Glyph& glyph = kGlyphs[static_cast<size_t>(byte)];
    if (byte == 0x00 || byte == 0x20 || byte == 0xFF) {
      EXPECT_EQ(glyph, Glyph{}) << byte;
      continue;
    }
    EXPECT_GT(LitPixels(glyph), 0) << byte;
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " draws like another";
  }
}

TEST(VgaFont, DoubleLinesAreDrawnDouble) {
  // A single line lights one band of rows or columns, a double one two.
  auto bands = [](const Glyph& glyph, bool columns) {
    int count = 0;
    bool in_band = false;
    for (int i = 0; i < (columns ? 8 : 16); ++i) {
      bool lit = false;
      for (int j = 0; j < (columns ? 16 : 8); ++j)
        lit |= columns ? (glyph[static_cast<size_t>(j)] & (0x80 >> i)) != 0
                       : (glyph[static_cast<size_t>(i)] & (0x80 >> j)) != 0;
      if (lit && !in_band) ++count;
      in_band = lit;
    }
    return count;
  };
  EXPECT_EQ(bands(kGlyphs[0xC4], false), 1);  // ─
  EXPECT_EQ(bands(kGlyphs[0xCD], false), 2);  // ═
  EXPECT_EQ(bands(kGlyphs[0xB3], true), 1);   // │
  EXPECT_EQ(bands(kGlyphs[0xBA], true), 2);   // ║
  EXPECT_EQ(bands(kGlyphs[0xC7], true), 2);   // ╟: a double wall with a single joint
  EXPECT_EQ(bands(kGlyphs[0xD1], false), 2);  // ╤
  EXPECT_NE(kGlyphs[0xC9], kGlyphs[0xDA]);    // ╔ and ┌
}

TEST(VgaFont, ShadesDarkenAndBlocksFillTheirPart) {
  EXPECT_LT(LitPixels(kGlyphs[0xB0]), LitPixels(kGlyphs[0xB1]));
  EXPECT_LT(LitPixels(kGlyphs[0xB1]), LitPixels(kGlyphs[0xB2]));
  EXPECT_EQ(LitPixels(kGlyphs[0xDB]), 128);
  // The halves are whole rows or columns, lit on their side only (the VGA's
  // upper half is a row shorter than its lower one).
  for (size_t row = 0; row < 16; ++row) {
    EXPECT_EQ(kGlyphs[0xDC][row], row >= 8 ? 0xFF : 0) << row;  // lower half
    EXPECT_EQ(kGlyphs[0xDF][row], row < 7 ? 0xFF : 0) << row;   // upper half
    EXPECT_EQ(kGlyphs[0xDD][row], 0xF0) << row;                 // left half
    EXPECT_EQ(kGlyphs[0xDE][row], 0x0F) << row;                 // right half
  }
}

TEST(VgaFont, TheCommittedSourceParses) {
  const auto font = vga_font::ParseFontSource(FontSource(), "vga-8x16.txt");
  ASSERT_TRUE(font.ok) << (font.errors.empty() ? "" : font.errors[0]);
  EXPECT_EQ(font.glyphs, kGlyphs);
}

// The source with one change: the text from `find` on, replaced.
std::string Changed(const std::string& find, const std::string& by, size_t count) {
  std::string text = FontSource();
  const size_t at = text.find(find);
  EXPECT_NE(at, std::string::npos) << find;
  return text.replace(at, count, by);
}

TEST(VgaFont, ADamagedSourceIsRefusedWithTheReason) {
  const std::string source = FontSource();
  const size_t double_line = source.find("\nCD U+2550");
  const std::string double_rows = source.substr(source.find('\n', double_line + 1) + 1, 16 * 9);
  const size_t single_line = source.find("\nC4 U+2500");
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"short row", Changed("\n41 U+0041 A\n", "\n41 U+0041 A\n.......", 8),
       "sixteen rows of eight cells"},
      {"foreign cell", Changed("\n41 U+0041 A\n", "\n41 U+0041 A\n..x.....", 21),
       "sixteen rows of eight cells"},
      {"out of order", Changed("\n42 U+0042", "\n43 U+0042", 10), "expected the glyph of byte 42"},
      {"wrong character", Changed("\n42 U+0042", "\n42 U+0043", 10), "not that Unicode character"},
      {"cut short", source.substr(0, source.find("\nFF U+00A0")), "after 255 of 256 glyphs"},
      {"single for double",
       std::string(source).replace(source.find('\n', single_line + 1) + 1, 16 * 9, double_rows),
       "byte CD draws like byte C4"},
      {"lit blank", Changed("\n20 U+0020\n........", "\n20 U+0020\n#.......", 19),
       "byte 20 must be blank"},
      {"not a header", Changed("\n42 U+0042", "\nletter B", 10), "expected a glyph's line"},
  };
  for (const auto& c : cases) {
    const auto font = vga_font::ParseFontSource(c.text, "f.txt");
    EXPECT_FALSE(font.ok) << c.name;
    ASSERT_FALSE(font.errors.empty()) << c.name;
    EXPECT_NE(font.errors[0].find(c.error), std::string::npos) << c.name << ": " << font.errors[0];
  }
}

}  // namespace
