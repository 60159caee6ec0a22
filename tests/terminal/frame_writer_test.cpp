// The frame writer against a real terminal emulator: what libvterm shows
// after the writer's bytes must be the video memory, cell by cell.
#include "platform/terminal/frame_writer.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "platform/terminal/terminal_caps.h"
#include "platform/words.h"
#include "tests/editions.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using platform::terminal::ColourMode;
using platform::terminal::Frame;
using platform::terminal::TerminalCaps;
using platform::terminal::WriteFrame;
using terminal_test::VtermScreen;

// The code page as this test knows it: the C library's IBM437 converter
// for the printable bytes; the glyphs it leaves out (the control range and
// 127) as the PC's character generator draws them.
std::array<char32_t, 256> ExpectedGlyphs() {
  std::array<char32_t, 256> table{};
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x20; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* inp = &in;
    auto* outp = reinterpret_cast<char*>(&out);
    size_t inleft = 1, outleft = sizeof out;
    iconv(cd, &inp, &inleft, &outp, &outleft);
    table[b] = out;
  }
  iconv_close(cd);
  const std::u32string low = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  for (int b = 0; b < 32; ++b) table[b] = low[b];
  table[0x7F] = U'⌂';
  return table;
}

constexpr std::array<std::array<uint8_t, 3>, 16> kVga = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};
// DOS colour -> ANSI colour number.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

TerminalCaps Caps(ColourMode mode, bool utf8 = true) {
  TerminalCaps caps;
  caps.colour = mode;
  caps.utf8 = utf8;
  return caps;
}

void Put(Frame& f, int index, uint8_t ch, uint8_t attr) {
  f.cells[index * 2] = ch;
  f.cells[index * 2 + 1] = attr;
}

// The colour of a cell as a DOS colour, or -1 when the terminal shows
// something that is none of them.
int DosColour(VTermColor c, bool bold, ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour:
      if (!VTERM_COLOR_IS_RGB(&c)) return -1;
      for (int i = 0; i < 16; ++i) {
        if (c.rgb.red == kVga[i][0] && c.rgb.green == kVga[i][1] && c.rgb.blue == kVga[i][2]) {
          return i;
        }
      }
      return -1;
    case ColourMode::kPalette256: {
      // An entry of xterm's colour cube or grey ramp (libvterm's own cube
      // differs from the one xterm, VTE, Konsole, kitty and tmux share),
      // close to the VGA colour.
      if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx < 16) return -1;
      int n = c.indexed.idx;
      std::array<int, 3> rgb{};
      if (n >= 232) {
        rgb = {8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232)};
      } else {
        auto level = [](int v) { return v == 0 ? 0 : 55 + 40 * v; };
        rgb = {level((n - 16) / 36), level((n - 16) / 6 % 6), level((n - 16) % 6)};
      }
      for (int i = 0; i < 16; ++i) {
        if (std::abs(rgb[0] - kVga[i][0]) <= 24 && std::abs(rgb[1] - kVga[i][1]) <= 24 &&
            std::abs(rgb[2] - kVga[i][2]) <= 24) {
          return i;
        }
      }
      return -1;
    }
    case ColourMode::kAnsi16:
    case ColourMode::kAnsi8: {
      if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
      int ansi = c.indexed.idx + (bold && c.indexed.idx < 8 ? 8 : 0);
      for (int i = 0; i < 16; ++i) {
        if (kAnsi[i] == ansi) return i;
      }
      return -1;
    }
  }
  return -1;
}

TEST(FrameWriter, EveryGlyphShowsAsItsCodePage437Character) {
  std::array<char32_t, 256> expected = ExpectedGlyphs();
  Frame frame;
  for (int i = 0; i < 2000; ++i) Put(frame, i, static_cast<uint8_t>(i % 256), 0x07);
  VtermScreen vt;
  vt.Feed(WriteFrame(nullptr, frame, Caps(ColourMode::kTrueColour)));
  for (int i = 0; i < 2000; ++i) {
    int b = i % 256;
    char32_t shown = vt.Char(i / 80, i % 80);
    if (b == 0) {
      EXPECT_TRUE(shown == 0 || shown == U' ') << "byte 0 shows " << uint32_t{shown};
    } else {
      EXPECT_EQ(uint32_t{shown}, uint32_t{expected[b]}) << "byte " << b << " at cell " << i;
    }
  }
}

TEST(FrameWriter, EveryAttributeShowsItsDosColoursInEveryMode) {
  for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::kPalette256, ColourMode::kAnsi16,
                          ColourMode::kAnsi8}) {
    Frame frame;
    for (int i = 0; i < 2000; ++i) Put(frame, i, 'X', static_cast<uint8_t>(i % 256));
    // Shuffled so that each colour follows many others: deltas must hold.
    std::mt19937 rng(7);
    for (int i = 1999; i > 0; --i) {
      int j = static_cast<int>(rng() % static_cast<unsigned>(i + 1));
      std::swap(frame.cells[i * 2 + 1], frame.cells[j * 2 + 1]);
    }
    VtermScreen vt;
    vt.Feed(WriteFrame(nullptr, frame, Caps(mode)));
    for (int i = 0; i < 2000; ++i) {
      uint8_t attr = frame.cells[i * 2 + 1];
      VTermScreenCell cell = vt.Cell(i / 80, i % 80);
      bool bold = cell.attrs.bold != 0;
      ASSERT_EQ(DosColour(cell.fg, mode == ColourMode::kAnsi8 && bold, mode), attr & 15)
          << "mode " << static_cast<int>(mode) << " attribute " << int{attr} << " cell " << i;
      // At 16 and 8 colours a brown background shows red: the terminal's
      // yellow would drown the yellow letters of a selected button.
      const int bg = (attr >> 4) & 7;
      const bool ansi = mode == ColourMode::kAnsi16 || mode == ColourMode::kAnsi8;
      ASSERT_EQ(DosColour(cell.bg, false, mode), ansi && bg == 6 ? 4 : bg)
          << "mode " << static_cast<int>(mode) << " attribute " << int{attr};
      ASSERT_EQ(cell.attrs.blink != 0, (attr & 0x80) != 0) << "attribute " << int{attr};
      if (mode != ColourMode::kAnsi8) {
        ASSERT_FALSE(bold);
      }
    }
  }
}

// With erasing on, libvterm fills an erased cell with the pen's colours
// and no character, as a terminal with bce does.
TEST(FrameWriter, FramesSentAsChangesLeaveTheTerminalShowingEachFrame) {
  for (bool erase : {false, true})
    for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::kAnsi8}) {
      std::mt19937 rng(42);
      Frame last;
      for (int i = 0; i < 2000; ++i) Put(last, i, ' ', 0x17);
      VtermScreen vt;
      TerminalCaps caps = Caps(mode);
      caps.erase_blanks = erase;
      vt.Feed(WriteFrame(nullptr, last, caps));
      for (int step = 0; step < 60; ++step) {
        Frame next = last;
        int changes = static_cast<int>(rng() % 40);
        for (int k = 0; k < changes; ++k) {
          int at = static_cast<int>(rng() % 2000);
          int run = static_cast<int>(rng() % 12);
          for (int i = at; i < at + run && i < 2000; ++i) {
            // Few characters and attributes, so that runs of equal cells occur.
            Put(next, i, static_cast<uint8_t>("ab \xC4\xB3\xDB"[rng() % 6]),
                static_cast<uint8_t>("\x17\x1E\x70\x4F\xCE"[rng() % 5]));
          }
        }
        // Long runs of blanks, some of them blinking, some ending a row.
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
          int at = static_cast<int>(rng() % 2000);
          int run = 5 + static_cast<int>(rng() % 60);
          uint8_t attr = static_cast<uint8_t>("\x17\x70\x4F\xCE\x8E"[rng() % 5]);
          for (int i = at; i < at + run && i < 2000; ++i) Put(next, i, ' ', attr);
        }
        next.cursor_visible = rng() % 2 == 0;
        next.cursor_row = static_cast<int>(rng() % 25);
        next.cursor_column = static_cast<int>(rng() % 80);
        vt.Feed(WriteFrame(&last, next, caps));
        for (int i = 0; i < 2000; ++i) {
          VTermScreenCell cell = vt.Cell(i / 80, i % 80);
          uint8_t ch = next.cells[i * 2];
          uint8_t attr = next.cells[i * 2 + 1];
          char32_t want = ch == 0xC4 ? U'─' : ch == 0xB3 ? U'│' : ch == 0xDB ? U'█' : ch;
          const uint32_t shown = erase && cell.chars[0] == 0 ? U' ' : cell.chars[0];
          ASSERT_EQ(shown, uint32_t{want}) << "step " << step << " cell " << i;
          ASSERT_EQ(DosColour(cell.fg, cell.attrs.bold != 0, mode), attr & 15)
              << "step " << step << " cell " << i;
          ASSERT_EQ(DosColour(cell.bg, false, mode), (attr >> 4) & 7);
          ASSERT_EQ(cell.attrs.blink != 0, (attr & 0x80) != 0);
        }
        ASSERT_EQ(vt.cursor_visible, next.cursor_visible) << "step " << step;
        if (next.cursor_visible) {
          ASSERT_EQ(vt.Cursor().row, next.cursor_row);
          ASSERT_EQ(vt.Cursor().col, next.cursor_column);
        }
        last = next;
      }
    }
}

TEST(FrameWriter, AnUnchangedFrameSendsNothing) {
  Frame frame;
  for (int i = 0; i < 2000; ++i) Put(frame, i, 'A', 0x1F);
  frame.cursor_visible = true;
  EXPECT_EQ(WriteFrame(&frame, frame, Caps(ColourMode::kTrueColour)), "");
  frame.cursor_visible = false;
  EXPECT_EQ(WriteFrame(&frame, frame, Caps(ColourMode::kTrueColour)), "");
}

TEST(FrameWriter, BlanksArePaintedNotErased) {
  Frame frame;
  for (int i = 0; i < 2000; ++i) Put(frame, i, ' ', 0x40);
  std::string bytes = WriteFrame(nullptr, frame, Caps(ColourMode::kAnsi16));
  // No erase in line or display, no repeat: every cell is sent.
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find('X'), std::string::npos);
  EXPECT_EQ(bytes.find('b'), std::string::npos);  // REP
}

// Only ech and el with bce erase: without bce an erase would leave the
// terminal's default background. A terminal's entry that claims no REP
// never sees one, nor does any other (the writer never repeats).
TEST(FrameWriter, BlanksAreErasedOnlyWhereTheEntryHasEchElAndBce) {
  struct Case {
    const char* ech;
    const char* el;
    bool bce;
    bool erased;
  };
  const Case cases[] = {
      {"\x1b[%p1%dX", "\x1b[K", true, true},
      {"\x1b[%p1%dX", "\x1b[K", false, false},
      {"", "\x1b[K", true, false},
      {"\x1b[%p1%dX", "", true, false},
      {"\x1b[%p1%dY", "\x1b[K", true, false},
  };
  Frame frame;
  for (int i = 0; i < 2000; ++i) Put(frame, i, ' ', 0x17);
  // A run of blanks inside a row, and one to its end.
  for (int i : {85, 110}) Put(frame, i, 'a', 0x17);
  for (const Case& c : cases) {
    platform::terminal::TerminfoFacts facts;
    facts.found = true;
    facts.colours = 256;
    facts.ech = c.ech;
    facts.el = c.el;
    facts.bce = c.bce;
    const std::string bytes =
        WriteFrame(nullptr, frame, platform::terminal::MakeCaps(facts, "", true));
    const bool erased =
        bytes.find("X") != std::string::npos && bytes.find("\x1b[K") != std::string::npos;
    EXPECT_EQ(erased, c.erased) << c.ech << " " << c.el << " " << c.bce;
    EXPECT_EQ(bytes.find('b'), std::string::npos);
    if (c.erased) {
      EXPECT_LT(bytes.size(), 400u);
    }
  }
}

TEST(FrameWriter, WithoutUtf8LinesDrawWithTheTerminalsLineSetAndLettersPlain) {
  platform::terminal::TerminfoFacts facts;
  facts.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  facts.smacs = "\x1b(0";
  facts.rmacs = "\x1b(B";
  TerminalCaps caps = platform::terminal::MakeCaps(facts, "", false);
  Frame frame;
  const uint8_t row[] = {0xC9, 0xCD, 0xBB, 0xB3, 0xC4, 0xC5, 0x82, 'A', 0xDB, 0x01, 0xB1};
  for (int i = 0; i < 2000; ++i) Put(frame, i, ' ', 0x07);
  for (int i = 0; i < 11; ++i) Put(frame, i, row[i], 0x07);
  VtermScreen vt;
  std::string bytes = WriteFrame(nullptr, frame, caps);
  for (char c : bytes) ASSERT_LT(static_cast<uint8_t>(c), 0x80) << "only ASCII bytes go out";
  vt.Feed(bytes);
  EXPECT_EQ(vt.Text(0, 0, 11), "┌─┐│─┼eA#o▒");
  EXPECT_EQ(vt.Text(0, 11, 5), "     ") << "the line set is switched off again";

  // A terminal without a line-drawing set gets plain characters.
  TerminalCaps plain = Caps(ColourMode::kAnsi8, false);
  VtermScreen vt2;
  vt2.Feed(WriteFrame(nullptr, frame, plain));
  EXPECT_EQ(vt2.Text(0, 0, 11), "+=+|-+eA#o#");
}

// The request comes in the words of the program directory's language.
struct TooSmallCase {
  const char* language;
  const char* words;  // the words file, or "" for the English compiled in
  const char* cut;    // the first row in a window 8 columns wide
};

class TooSmall : public ::testing::TestWithParam<TooSmallCase> {
 protected:
  void TearDown() override { platform::LoadWords(""); }
};

TEST_P(TooSmall, AWindowAsksForALargerOne) {
  platform::LoadWords(GetParam().words);
  VtermScreen vt(10, 40);
  vt.Feed("garbage everywhere");
  vt.Feed(platform::terminal::TooSmallMessage(10, 40, true));
  std::string all = vt.Dump();
  EXPECT_EQ(all.find("garbage"), std::string::npos);
  EXPECT_NE(all.find("80 x 25"), std::string::npos) << all;
  EXPECT_FALSE(vt.cursor_visible);

  VtermScreen tiny(2, 8);
  tiny.Feed(platform::terminal::TooSmallMessage(2, 8, false));
  EXPECT_EQ(tiny.Row(0), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(Languages, TooSmall,
                         ::testing::Values(TooSmallCase{"en", "", "Please m"},
                                           TooSmallCase{"es", VALM_RUN_DIR "-es/VALMOR.MSG",
                                                        "Agrande "}),
                         tests::ByLanguage());

}  // namespace
