// The browser edition's pieces that need no browser: the key table, the
// screen as text with its selection bar, print jobs as text, and the check
// of a loaded settings file. The page itself is tested in a real browser
// (tests/web).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/input.h"
#include "platform/web/screen_text.h"
#include "platform/web/web_keys.h"
#include "shell/main_menu.h"
#include "tests/test_support.h"

namespace {

using platform::web::KeyFromBrowser;
using platform::web::KeyModifiers;

struct KeyCase {
  const char* key;
  const char* code;
  KeyModifiers mods;
  int character;  // -1: the key is left to the browser
  int scan;
};

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false, false};
constexpr KeyModifiers kCtrl{false, true, false, false};
constexpr KeyModifiers kAlt{false, false, true, false};
constexpr KeyModifiers kMeta{false, false, false, true};

TEST(WebKeys, BrowserKeysBecomeThePcKeysTheTerminalGives) {
  const std::vector<KeyCase> cases = {
      {"F1", "F1", kNone, 0, 59},
      {"F10", "F10", kNone, 0, 68},
      {"F1", "F1", kShift, 0, 84},
      {"F1", "F1", kCtrl, 0, 94},
      {"F1", "F1", kAlt, 0, 104},
      {"ArrowUp", "ArrowUp", kNone, 0, 72},
      {"ArrowDown", "ArrowDown", kNone, 0, 80},
      {"ArrowLeft", "ArrowLeft", kNone, 0, 75},
      {"ArrowRight", "ArrowRight", kNone, 0, 77},
      {"PageUp", "PageUp", kNone, 0, 73},
      {"PageDown", "PageDown", kNone, 0, 81},
      {"PageDown", "PageDown", kCtrl, 0, 118},
      {"Home", "Home", kNone, 0, 71},
      {"End", "End", kNone, 0, 79},
      {"Enter", "Enter", kNone, 13, 28},
      {"Escape", "Escape", kNone, 27, 1},
      {"Backspace", "Backspace", kNone, 8, 14},
      {"a", "KeyA", kNone, 'a', 0},
      {"A", "KeyA", kShift, 'A', 0},
      {"?", "Slash", kShift, '?', 0},
      {"7", "Digit7", kNone, '7', 0},
      {" ", "Space", kNone, ' ', 0},
      {"\xC3\xA9", "KeyE", kNone, 0x82, 0},  // é, typed on a French keyboard
      // Alt with a digit stands for the function key, whatever the layout
      // makes of Alt+digit; Alt with a letter is its Alt code.
      {"1", "Digit1", kAlt, 0, 59},
      {"\xC2\xA1", "Digit1", kAlt, 0, 59},  // ¡, Alt+1 on a Mac layout
      {"0", "Digit0", kAlt, 0, 68},
      {"x", "KeyX", kAlt, 0, 45},
      {"c", "KeyC", kCtrl, 3, 46},
      // Left to the browser: modifiers alone, dead keys, the system's own
      // shortcuts, characters the code page lacks.
      {"Shift", "ShiftLeft", kShift, -1, 0},
      {"Tab", "Tab", kNone, -1, 0},
      {"F11", "F11", kNone, -1, 0},  // full screen
      {"F12", "F12", kNone, -1, 0},  // moves the focus to the page's buttons
      {"Dead", "BracketLeft", kNone, -1, 0},
      {"a", "KeyA", kMeta, -1, 0},
      {"\xE2\x82\xAC", "KeyE", kNone, -1, 0},  // €
      {"Unidentified", "", kNone, -1, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.code);
    std::optional<platform::KeyStroke> stroke = KeyFromBrowser(c.key, c.code, c.mods);
    if (c.character < 0) {
      EXPECT_FALSE(stroke.has_value());
      continue;
    }
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->character, c.character);
    EXPECT_EQ(stroke->scan, c.scan);
  }
}

TEST(WebKeys, TheOnPageButtonsNameKeysTheTableKnows) {
  // The buttons send their data-key with no code and no modifier.
  for (const char* key :
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Escape", "ArrowLeft",
        "ArrowUp", "ArrowDown", "ArrowRight", "PageUp", "PageDown", "Enter", "?"}) {
    EXPECT_TRUE(KeyFromBrowser(key, "", kNone).has_value()) << key;
  }
}

// A screen of blanks in one colour, with text written into it.
struct Screen {
  std::vector<uint8_t> video = std::vector<uint8_t>(platform::kScreenBytes);
  explicit Screen(uint8_t attr) {
    for (int i = 0; i < platform::kScreenBytes; i += 2) {
      video[static_cast<std::size_t>(i)] = ' ';
      video[static_cast<std::size_t>(i) + 1] = attr;
    }
  }
  void Write(int row, int column, const std::string& text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t cell = static_cast<std::size_t>(row * 80 + column) + i;
      video[cell * 2] = static_cast<uint8_t>(text[i]);
      video[cell * 2 + 1] = attr;
    }
  }
};

TEST(WebScreenText, RowsAreTheGlyphsAsUnicodeWithoutTrailingBlanks) {
  Screen screen(0x07);
  screen.Write(0, 0, "\xC9\xCD\xBB", 0x07);        // ╔═╗
  screen.Write(1, 2, "caf\x82 \x01\xB0  ", 0x07);  // café ☺░ and blanks
  screen.video[2 * 80 * 2] = 0;                    // byte 0 shows blank
  platform::web::ScreenText text = platform::web::ReadScreenText(screen.video.data());
  EXPECT_EQ(text.rows[0], "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  EXPECT_EQ(text.rows[1], "  caf\xC3\xA9 \xE2\x98\xBA\xE2\x96\x91");
  EXPECT_EQ(text.rows[2], "");
  EXPECT_EQ(text.highlighted_row, -1);
}

TEST(WebScreenText, ABarIsFoundBesideItsItemsButNotAColouredHeading) {
  Screen screen(0x1E);
  screen.Write(3, 30, "      MAIN MENU       ", 0x1F);  // another foreground only
  screen.Write(5, 30, "  First item          ", 0x1E);
  screen.Write(6, 30, "  Second item         ", 0x3F);
  screen.Write(7, 30, "  Third item          ", 0x1E);
  EXPECT_EQ(platform::web::ReadScreenText(screen.video.data()).highlighted_row, 6);

  // The same colours on two rows are no selection: a table's stripes.
  screen.Write(9, 30, "  Fourth item         ", 0x3F);
  EXPECT_EQ(platform::web::ReadScreenText(screen.video.data()).highlighted_row, -1);
}

class WebScreenTextOfTheProgram : public valm_test::ProgramTest {
 protected:
  WebScreenTextOfTheProgram() {
    for (const char* f : {"VALMOR.HET", "VALMOR.SCR", "VALMOR.DTA", "VALMREAD.ME"}) {
      CopyDistributed(f);
    }
  }
  // Runs the program until the script runs out; the screen stays.
  platform::web::ScreenText RunAndRead() {
    try {
      shell::ProgramMain();
    } catch (const platform::ScriptExhausted&) {
    }
    return platform::web::ReadScreenText(io_->Screen().data());
  }
};

TEST_F(WebScreenTextOfTheProgram, TheMainMenuBarIsMarkedWhereverItIs) {
  io_->Type("t").Type("n");
  platform::web::ScreenText text = RunAndRead();
  ASSERT_GE(text.highlighted_row, 0) << io_->Dump();
  EXPECT_NE(text.rows[static_cast<std::size_t>(text.highlighted_row)].find("Quit the program"),
            std::string::npos);

  Restart();
  io_->Type("t").Type("n").Code(console::kUp).Code(console::kUp);
  text = RunAndRead();
  ASSERT_GE(text.highlighted_row, 0) << io_->Dump();
  EXPECT_NE(text.rows[static_cast<std::size_t>(text.highlighted_row)].find("Print read-me file"),
            std::string::npos);
}

TEST_F(WebScreenTextOfTheProgram, TheTitleHasNoBar) { EXPECT_EQ(RunAndRead().highlighted_row, -1); }

TEST(WebPrintJob, BecomesPlainUtf8Text) {
  EXPECT_EQ(platform::web::PrintJobText("Line\r\nCaf\x82\r\n\fNext\x1B\x07 page\n"),
            "Line\nCaf\xC3\xA9\n\fNext page\n");
}

}  // namespace
