// Code page 437: the glyph of every byte against the C library's IBM437
// table, the way back from a glyph to its byte, and the UTF-8 that the
// terminal writes and the data files' sources are read in.
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <set>
#include <string>

namespace {

using platform::AppendUtf8;
using platform::Cp437ToUnicode;
using platform::DecodeUtf8;
using platform::TypedToCp437;
using platform::UnicodeToCp437;

// The code page as this test knows it, apart from the table under test:
// iconv's IBM437 for the printable bytes, and for the bytes iconv gives as
// control codes (01h-1Fh and 7Fh) the glyphs the PC's character generator
// draws. Byte 0 shows blank.
std::array<char32_t, 256> ReferenceGlyphs() {
  std::array<char32_t, 256> table{};
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv has no IBM437";
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int b = 0x20; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* in_ptr = &in;
    std::size_t in_left = 1;
    auto* out_ptr = reinterpret_cast<char*>(&out);
    std::size_t out_left = sizeof out;
    EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1))
        << "byte " << b;
    table[static_cast<std::size_t>(b)] = out;
  }
  iconv_close(cd);
  const std::u32string low = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  for (std::size_t b = 0; b < low.size(); ++b) table[b] = low[b];
  table[0x7F] = U'⌂';
  return table;
}

TEST(Cp437, EveryByteShowsTheGlyphOfTheReferenceTable) {
  const std::array<char32_t, 256> reference = ReferenceGlyphs();
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(b)), reference[static_cast<std::size_t>(b)])
        << "byte " << std::hex << b;
  }
}

TEST(Cp437, EveryGlyphLeadsBackToItsOwnByte) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " shares its glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), b) << "byte " << b;
    EXPECT_EQ(TypedToCp437(glyph), b) << "byte " << b;
  }
}

// Sources take a glyph only as the code page shows it; typed text also
// takes the look-alikes other keyboards give.
TEST(Cp437, LookAlikesAreTakenFromTheKeyboardOnly) {
  struct Case {
    char32_t c;
    int exact;  // -1: no byte
    int typed;
  };
  const Case cases[] = {
      {U'A', 0x41, 0x41},
      {U' ', 0x20, 0x20},
      {U'\u00A0', 0xFF, 0xFF},
      {U'\u00DF', 0xE1, 0xE1},
      {U'\u03B2', -1, 0xE1},
      {U'\u00B5', 0xE6, 0xE6},
      {U'\u03BC', -1, 0xE6},
      {U'\u2126', -1, 0xEA},
      {U'\u2205', -1, 0xED},
      {U'\u03D5', -1, 0xED},
      {U'\u2208', -1, 0xEE},
      {U'\u2211', -1, 0xE4},
      {U'\u20AC', -1, -1},
      {U'\u2014', -1, -1},
      {U'\u2019', -1, -1},
      {U'\t', -1, -1},
      {U'\n', -1, -1},
      {0x7F, -1, -1},
      {0, -1, -1},
      {0x110000, -1, -1},
  };
  for (const Case& c : cases) {
    const auto exact = UnicodeToCp437(c.c);
    const auto typed = TypedToCp437(c.c);
    EXPECT_EQ(exact ? *exact : -1, c.exact) << "U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(typed ? *typed : -1, c.typed) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Utf8, WrittenAndReadBackAtEveryLengthBoundary) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2500, "\xE2\x94\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string written;
    AppendUtf8(written, c.c);
    EXPECT_EQ(written, c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.c);
    std::u32string read;
    EXPECT_TRUE(DecodeUtf8(written, read));
    EXPECT_EQ(read, std::u32string(1, c.c));
  }
  std::u32string read;
  EXPECT_TRUE(DecodeUtf8(std::string("a\0b", 3), read));
  EXPECT_EQ(read, std::u32string(U"a\0b", 3));
  EXPECT_TRUE(DecodeUtf8("", read));
  EXPECT_TRUE(read.empty());
}

TEST(Utf8, RefusesMalformedText) {
  for (const char* bad : {
           "\xC3",           // cut off
           "\xE2\x94",       // cut off
           "x\xF0\x9F\x98",  // cut off at the end
           "\xC3"
           "A",                 // a letter where a continuation belongs
           "\x80",              // a lone continuation
           "\xC0\x80",          // overlong NUL
           "\xC1\xBF",          // overlong 7Fh
           "\xE0\x80\xAF",      // overlong '/'
           "\xF0\x80\x80\xAF",  // overlong '/'
           "\xED\xA0\x80",      // a surrogate
           "\xF4\x90\x80\x80",  // past U+10FFFF
           "\xF8\x88\x80\x80\x80",
           "\xFF",
       }) {
    std::u32string out;
    EXPECT_FALSE(DecodeUtf8(bad, out)) << testing::PrintToString(std::string(bad));
  }
}

}  // namespace
