// The frame writer: the bytes that bring a terminal from showing one frame
// of the text screen to showing the next. A pure function of the last
// frame, the new one and the terminal's capabilities; nothing here touches
// a file descriptor.
//
// Only cells that changed are sent (rows compared first, then cells; a run
// of unchanged cells is skipped by a cursor move when that is shorter than
// repainting it), colours are sent as changes from the previous cell, and
// blanks are painted as spaces, so every cell carries its own background;
// only where the terminal erases in the current background is a long run
// of them erased instead. The writer assumes autowrap is off and draws the screen at
// the terminal's top left corner. It is written here rather than left to
// curses, which sends no fewer bytes, cannot show the exact VGA colours,
// and shows only 8 colours where a terminal's entry says 8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::terminal {

// How colours are sent (see docs/terminal.md for how one is chosen).
enum class ColourMode {
  kTrueColour,  // 24-bit SGR 38;2 / 48;2: the exact VGA palette
  kPalette256,  // SGR 38;5 / 48;5: the nearest entries of the colour cube
  kAnsi16,      // SGR 30-37, 90-97, 40-47
  kAnsi8,       // SGR 30-37 with bold for the bright foregrounds, 40-47
};

struct TerminalCaps {
  ColourMode colour = ColourMode::kTrueColour;
  bool utf8 = true;
  // Without UTF-8: terminfo's acsc as a map from the DEC line-drawing name
  // of a character to what the terminal wants sent for it (0: not drawn),
  // and the strings that switch that set on and off (smacs, rmacs).
  std::array<char, 128> acs{};
  std::string enter_acs;
  std::string exit_acs;
  // The terminal erases characters (ech) and to the end of a line (el) in
  // the current background (bce): a long run of equal blanks is erased
  // rather than painted.
  bool erase_blanks = false;
};

struct Frame {
  std::array<uint8_t, kScreenBytes> cells{};
  int cursor_row = 0;  // counted from 0
  int cursor_column = 0;
  bool cursor_visible = false;
};

// The bytes that turn a terminal showing `last` into one showing `next`.
// With last == nullptr the terminal's contents and cursor are unknown and
// everything is sent.
std::string WriteFrame(const Frame* last, const Frame& next, const TerminalCaps& caps);

// The bytes that clear a terminal of rows x columns too small for the
// screen and ask, in as much of it as there is, for a larger window, in the
// words in force (platform/words.h), as UTF-8 or plain stand-ins.
std::string TooSmallMessage(int rows, int columns, bool utf8);

}  // namespace platform::terminal
