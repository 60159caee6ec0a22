#include "platform/terminal/frame_writer.h"

#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/palette.h"
#include "platform/words.h"

namespace platform::terminal {

namespace {

// What the terminal is known to be doing while a frame is written.
struct Pen {
  bool known = false;  // false: colours and attributes unknown
  int fg = 0, bg = 0;
  bool blink = false, bold = false;
  bool in_acs = false;
  int row = -1, column = -1;  // -1: cursor position unknown
};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendColour(std::string& out, bool background, int dos_colour, ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour: {
      Rgb c = VgaColour(dos_colour);
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, c.r);
      out += ';';
      AppendNumber(out, c.g);
      out += ';';
      AppendNumber(out, c.b);
      return;
    }
    case ColourMode::kPalette256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, Nearest256(dos_colour));
      return;
    case ColourMode::kAnsi16: {
      int ansi = AnsiColour(dos_colour);
      AppendNumber(out,
                   ansi < 8 ? (background ? 40 : 30) + ansi : (background ? 100 : 90) + ansi - 8);
      return;
    }
    case ColourMode::kAnsi8:
      AppendNumber(out, (background ? 40 : 30) + AnsiColour(dos_colour & 7));
      return;
  }
}

// Sends only what differs from the pen; everything after a reset.
void SetAttribute(std::string& out, Pen& pen, uint8_t attr, const TerminalCaps& caps) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  bool bold = caps.colour == ColourMode::kAnsi8 && fg >= 8;
  if (caps.colour == ColourMode::kAnsi8) fg &= 7;
  std::string params;
  auto add = [&params](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (!pen.known) {
    add("0");
    pen.blink = pen.bold = false;
  }
  if (!pen.known || fg != pen.fg) {
    std::string p;
    AppendColour(p, false, fg, caps.colour);
    add(p);
  }
  if (!pen.known || bg != pen.bg) {
    std::string p;
    AppendColour(p, true, bg, caps.colour);
    add(p);
  }
  if (blink != pen.blink) add(blink ? "5" : "25");
  if (bold != pen.bold) add(bold ? "1" : "22");
  if (!params.empty()) {
    out += "\x1b[";
    out += params;
    out += 'm';
  }
  pen.known = true;
  pen.fg = fg;
  pen.bg = bg;
  pen.blink = blink;
  pen.bold = bold;
}

void PutGlyph(std::string& out, Pen& pen, uint8_t ch, const TerminalCaps& caps) {
  if (caps.utf8) {
    AppendUtf8(out, Cp437ToUnicode(ch));
    return;
  }
  char acs = Cp437ToAcs(ch);
  char drawn = acs != 0 && !caps.enter_acs.empty() ? caps.acs[static_cast<uint8_t>(acs)] : 0;
  if (drawn != 0) {
    if (!pen.in_acs) out += caps.enter_acs;
    pen.in_acs = true;
    out += drawn;
    return;
  }
  if (pen.in_acs) out += caps.exit_acs;
  pen.in_acs = false;
  out += Cp437ToAscii(ch);
}

void PutCell(std::string& out, Pen& pen, const Frame& frame, int row, int column,
             const TerminalCaps& caps) {
  int at = (row * kColumns + column) * 2;
  SetAttribute(out, pen, frame.cells[at + 1], caps);
  PutGlyph(out, pen, frame.cells[at], caps);
  // With autowrap off the cursor stays on the last column, but terminals
  // disagree on that: treat its place as unknown there.
  pen.column = column + 1 < kColumns ? column + 1 : -1;
}

void MoveTo(std::string& out, Pen& pen, int row, int column) {
  if (pen.row == row && pen.column == column) return;
  std::string cup = "\x1b[";
  AppendNumber(cup, row + 1);
  if (column > 0) {
    cup += ';';
    AppendNumber(cup, column + 1);
  }
  cup += 'H';
  if (pen.row == row && pen.column >= 0 && pen.column < column) {
    std::string cuf = "\x1b[";
    if (column - pen.column > 1) AppendNumber(cuf, column - pen.column);
    cuf += 'C';
    if (cuf.size() < cup.size()) cup = cuf;
  }
  out += cup;
  pen.row = row;
  pen.column = column;
}

bool CellDiffers(const Frame* last, const Frame& next, int row, int column) {
  if (last == nullptr) return true;
  int at = (row * kColumns + column) * 2;
  return last->cells[at] != next.cells[at] || last->cells[at + 1] != next.cells[at + 1];
}

bool RowDiffers(const Frame* last, const Frame& next, int row) {
  if (last == nullptr) return true;
  int at = row * kColumns * 2;
  return std::memcmp(&last->cells[at], &next.cells[at], kColumns * 2) != 0;
}

void WriteRow(std::string& out, Pen& pen, const Frame* last, const Frame& next, int row,
              const TerminalCaps& caps) {
  int column = 0;
  while (column < kColumns && !CellDiffers(last, next, row, column)) ++column;
  while (column < kColumns) {
    MoveTo(out, pen, row, column);
    PutCell(out, pen, next, row, column, caps);
    int following = column + 1;
    while (following < kColumns && !CellDiffers(last, next, row, following)) ++following;
    if (following >= kColumns) break;
    // Repaint the unchanged cells in between when that is no longer than
    // jumping over them.
    Pen painted = pen;
    std::string repaint;
    for (int c = column + 1; c < following; ++c) PutCell(repaint, painted, next, row, c, caps);
    Pen jumped = pen;
    std::string jump;
    MoveTo(jump, jumped, row, following);
    if (repaint.size() <= jump.size()) {
      out += repaint;
      pen = painted;
    }
    column = following;
  }
}

}  // namespace

std::string WriteFrame(const Frame* last, const Frame& next, const TerminalCaps& caps) {
  std::string out;
  Pen pen;
  bool cursor_was_visible = last == nullptr || last->cursor_visible;
  bool drawing = false;
  for (int row = 0; row < kRows; ++row) {
    if (!RowDiffers(last, next, row)) continue;
    if (!drawing && cursor_was_visible) out += "\x1b[?25l";  // no cursor flying over the picture
    drawing = true;
    WriteRow(out, pen, last, next, row, caps);
  }
  if (pen.in_acs) out += caps.exit_acs;
  bool moved = last == nullptr || last->cursor_row != next.cursor_row ||
               last->cursor_column != next.cursor_column;
  if (next.cursor_visible) {
    if (drawing || moved) {
      pen.row = pen.column = -1;
      MoveTo(out, pen, next.cursor_row, next.cursor_column);
    }
    if (drawing || !cursor_was_visible) out += "\x1b[?25h";
  } else if (!drawing && cursor_was_visible) {
    out += "\x1b[?25l";
  }
  return out;
}

std::string TooSmallMessage(int rows, int columns, bool utf8) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  int row = 0;
  for (const char* key : {"too-small.1", "too-small.2", "too-small.3"}) {
    if (row >= rows) break;
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += 'H';
    const std::string& line = Word(key);
    for (std::size_t i = 0; i < line.size() && static_cast<int>(i) < columns; ++i) {
      const auto byte = static_cast<uint8_t>(line[i]);
      if (utf8) {
        AppendUtf8(out, Cp437ToUnicode(byte));
      } else {
        out += Cp437ToAscii(byte);
      }
    }
    ++row;
  }
  return out;
}

}  // namespace platform::terminal
