#include "platform/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal {

namespace {

std::string WithoutPadding(const char* s) {
  std::string out;
  for (std::string_view v = s; !v.empty();) {
    if (v.size() > 2 && v[0] == '$' && v[1] == '<') {
      std::size_t end = v.find('>');
      if (end != std::string_view::npos) {
        v.remove_prefix(end + 1);
        continue;
      }
    }
    out += v[0];
    v.remove_prefix(1);
  }
  return out;
}

std::string StringCap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

// Mouse: button and any-motion tracking, reported in the SGR encoding.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Bracketed paste: pasted text comes between marks, so that the decoder
// types it as characters, never as keys or sequences. Terminals without it
// ignore the request.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

}  // namespace

TerminfoFacts ReadTerminfo(int fd) {
  TerminfoFacts facts;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return facts;
  facts.found = true;
  int colours = tigetnum("colors");
  if (colours > 0) facts.colours = colours;
  facts.rgb = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  facts.acsc = StringCap("acsc");
  facts.smacs = StringCap("smacs");
  facts.rmacs = StringCap("rmacs");
  facts.smcup = StringCap("smcup");
  facts.rmcup = StringCap("rmcup");
  facts.ech = StringCap("ech");
  facts.el = StringCap("el");
  facts.bce = tigetflag("bce") > 0;
  struct Named {
    const char* cap;
    uint8_t scan;
  };
  constexpr Named kKeys[] = {
      {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},
      {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
      {"khome", 71}, {"kcuu1", 72}, {"kpp", 73},   {"kcub1", 75}, {"kcuf1", 77}, {"kend", 79},
      {"kcud1", 80}, {"knp", 81},   {"kich1", 82}, {"kdch1", 83},
  };
  for (const Named& k : kKeys) {
    std::string bytes = StringCap(k.cap);
    if (bytes.size() > 1 && bytes[0] == '\x1b') facts.keys.push_back({bytes, {0, k.scan}});
  }
  del_curterm(cur_term);
  return facts;
}

ColourMode ChooseColourMode(std::string_view colorterm, const TerminfoFacts& facts) {
  if (colorterm == "truecolor" || colorterm == "24bit" || facts.rgb) return ColourMode::kTrueColour;
  if (facts.colours >= 256) return ColourMode::kPalette256;
  if (facts.colours >= 16) return ColourMode::kAnsi16;
  return ColourMode::kAnsi8;
}

TerminalCaps MakeCaps(const TerminfoFacts& facts, std::string_view colorterm, bool utf8) {
  TerminalCaps caps;
  caps.colour = ChooseColourMode(colorterm, facts);
  caps.utf8 = utf8;
  for (std::size_t i = 0; i + 1 < facts.acsc.size(); i += 2) {
    auto name = static_cast<unsigned char>(facts.acsc[i]);
    if (name < 128) caps.acs[name] = facts.acsc[i + 1];
  }
  if (!facts.rmacs.empty()) caps.enter_acs = facts.smacs;
  caps.exit_acs = facts.rmacs;
  // The erases the frame writer sends, in the form every ANSI terminal's
  // entry gives them.
  caps.erase_blanks = facts.bce && facts.ech == "\x1b[%p1%dX" && facts.el == "\x1b[K";
  return caps;
}

std::string EnterString(const TerminfoFacts& facts) {
  std::string s = facts.smcup;
  s += "\x1b[?7l\x1b[?25l";  // autowrap off, cursor hidden until a frame places it
  s += kMouseOn;
  s += kPasteOn;
  s += "\x1b[0m\x1b[H\x1b[2J";
  return s;
}

std::string LeaveString(const TerminfoFacts& facts) {
  std::string s;
  s += kPasteOff;
  s += kMouseOff;
  s += facts.rmacs;
  s += "\x1b[0m\x1b[?7h\x1b[?25h";
  s += facts.rmcup;
  return s;
}

}  // namespace platform::terminal
