// What the terminal can do: read once from the terminfo database (only as
// a database; nothing is drawn through curses) and the environment, then
// turned into the frame writer's capabilities and the decoder's extra key
// strings by plain functions that tests call with made-up facts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/frame_writer.h"
#include "platform/terminal/input_decoder.h"

namespace platform::terminal {

struct TerminfoFacts {
  bool found = false;  // TERM named a terminal the database knows
  int colours = 8;     // "colors"
  bool rgb = false;    // the "RGB" or "Tc" flag: 24-bit colour
  std::string acsc, smacs, rmacs, smcup, rmcup;
  std::string ech;              // erase characters
  std::string el;               // erase to the end of the line
  bool bce = false;             // erases fill with the current background
  std::vector<KeyString> keys;  // kf1-kf12, khome, kend, kpp, knp, kcu*1, kich1, kdch1
};

// Reads the entry for $TERM. Padding ("$<5>") is taken out of the strings.
TerminfoFacts ReadTerminfo(int fd);

// The colour mode: 24-bit when COLORTERM says "truecolor" or "24bit" or
// terminfo has RGB or Tc; else the 256-colour palette when terminfo has 256
// colours or more; else 16 ANSI colours when it has 16; else 8 ANSI colours
// with bold for the bright foregrounds.
ColourMode ChooseColourMode(std::string_view colorterm, const TerminfoFacts& facts);

TerminalCaps MakeCaps(const TerminfoFacts& facts, std::string_view colorterm, bool utf8);

// The strings that set the terminal up for the program and give it back.
std::string EnterString(const TerminfoFacts& facts);
std::string LeaveString(const TerminfoFacts& facts);

}  // namespace platform::terminal
