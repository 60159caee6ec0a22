#include "platform/terminal/frame_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
  int attribute = -1;         // the cell attribute last set; -1: none yet
};

// Each code's UTF-8 bytes, made once: a frame puts up to 2,000 of them.
struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

// The bytes of a frame, written through a plain pointer into room made
// for the longest a frame can be: a std::string appended to byte by byte
// spent more on its bookkeeping than on the frame.
class Out {
 public:
  explicit Out(std::string& text) : text_(text) {}
  void Room(std::size_t bytes) {
    const std::size_t used = Used();
    text_.resize(used + bytes);
    at_ = text_.data() + used;
  }
  void Put(char c) { *at_++ = c; }
  void Put(std::string_view s) {
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  // All four bytes at once (the room allows it), the glyph's own counted.
  void Glyph(const Utf8Glyph& glyph) {
    std::memcpy(at_, glyph.bytes.data(), sizeof glyph.bytes);
    at_ += glyph.size;
  }
  void Number(int n) { at_ = std::to_chars(at_, at_ + 11, n).ptr; }
  std::size_t Used() const { return at_ == nullptr ? text_.size() : at_ - text_.data(); }
  char* Mark() const { return at_; }
  void Back(char* mark) { at_ = mark; }
  void Finish() { text_.resize(Used()); }

 private:
  std::string& text_;
  char* at_ = nullptr;
};

// The most one cell can take: a cursor move, a full SGR change (reset, two
// 24-bit colours, blink, bold), the line-set switches and a glyph.
constexpr std::size_t kMostPerCell = 16 + 48 + 2 * 16 + 4;

std::string ColourCode(bool background, int dos_colour, ColourMode mode) {
  std::string out;
  switch (mode) {
    case ColourMode::kTrueColour: {
      Rgb c = VgaColour(dos_colour);
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
      break;
    }
    case ColourMode::kPalette256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(Nearest256(dos_colour));
      break;
    case ColourMode::kAnsi16: {
      int ansi = background ? AnsiBackground(dos_colour) : AnsiColour(dos_colour);
      out += std::to_string(ansi < 8 ? (background ? 40 : 30) + ansi
                                     : (background ? 100 : 90) + ansi - 8);
      break;
    }
    case ColourMode::kAnsi8:
      out += std::to_string(background ? 40 + AnsiBackground(dos_colour & 7)
                                       : 30 + AnsiColour(dos_colour & 7));
      break;
  }
  return out;
}

// The SGR parameters of the sixteen foregrounds and eight backgrounds in
// each mode, made once: a frame sets colours thousands of times.
struct ColourCodes {
  std::array<std::string, 16> fg;
  std::array<std::string, 8> bg;
};
constexpr ColourMode kModes[] = {ColourMode::kTrueColour, ColourMode::kPalette256,
                                 ColourMode::kAnsi16, ColourMode::kAnsi8};
static_assert(static_cast<int>(ColourMode::kAnsi8) == 3, "kModes follows ColourMode's order");

const ColourCodes& CodesOf(ColourMode mode) {
  static const std::array<ColourCodes, std::size(kModes)> codes = [] {
    std::array<ColourCodes, std::size(kModes)> all;
    for (std::size_t m = 0; m < std::size(kModes); ++m) {
      for (int c = 0; c < 16; ++c) all[m].fg[c] = ColourCode(false, c, kModes[m]);
      for (int c = 0; c < 8; ++c) all[m].bg[c] = ColourCode(true, c, kModes[m]);
    }
    return all;
  }();
  return codes[static_cast<std::size_t>(mode)];
}

void ChangeAttribute(Out& out, Pen& pen, int fg, int bg, bool blink, bool bold,
                     const TerminalCaps& caps) {
  const ColourCodes& codes = CodesOf(caps.colour);
  out.Put("\x1b[");
  bool first = true;
  auto add = [&](std::string_view p) {
    if (!first) out.Put(';');
    first = false;
    out.Put(p);
  };
  if (!pen.known) {
    add("0");
    pen.blink = pen.bold = false;
  }
  if (!pen.known || fg != pen.fg) add(codes.fg[fg]);
  if (!pen.known || bg != pen.bg) add(codes.bg[bg]);
  if (blink != pen.blink) add(blink ? "5" : "25");
  if (bold != pen.bold) add(bold ? "1" : "22");
  out.Put('m');
  pen.known = true;
  pen.fg = fg;
  pen.bg = bg;
  pen.blink = blink;
  pen.bold = bold;
}

// Sends only what differs from the pen; everything after a reset.
void ChangeAttributeTo(Out& out, Pen& pen, uint8_t attr, const TerminalCaps& caps) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  bool bold = caps.colour == ColourMode::kAnsi8 && fg >= 8;
  if (caps.colour == ColourMode::kAnsi8) fg &= 7;
  if (pen.known && fg == pen.fg && bg == pen.bg && blink == pen.blink && bold == pen.bold) return;
  ChangeAttribute(out, pen, fg, bg, blink, bold, caps);
}

// Most cells have the attribute of the cell before: one comparison.
inline void SetAttribute(Out& out, Pen& pen, uint8_t attr, const TerminalCaps& caps) {
  if (pen.attribute == attr) return;
  ChangeAttributeTo(out, pen, attr, caps);
  pen.attribute = attr;
}

// Made when the program starts (the code page's table is constant data).
const std::array<Utf8Glyph, 256> kUtf8Glyphs = [] {
  std::array<Utf8Glyph, 256> all{};
  for (int ch = 0; ch < 256; ++ch) {
    std::string bytes;
    AppendUtf8(bytes, Cp437ToUnicode(static_cast<uint8_t>(ch)));
    all[ch].size = bytes.copy(all[ch].bytes.data(), all[ch].bytes.size());
  }
  return all;
}();

void PutLineSetGlyph(Out& out, Pen& pen, uint8_t ch, const TerminalCaps& caps) {
  char acs = Cp437ToAcs(ch);
  char drawn = acs != 0 && !caps.enter_acs.empty() ? caps.acs[static_cast<uint8_t>(acs)] : 0;
  if (drawn != 0) {
    if (!pen.in_acs) out.Put(caps.enter_acs);
    pen.in_acs = true;
    out.Put(drawn);
    return;
  }
  if (pen.in_acs) out.Put(caps.exit_acs);
  pen.in_acs = false;
  out.Put(Cp437ToAscii(ch));
}

inline void PutGlyph(Out& out, Pen& pen, uint8_t ch, const TerminalCaps& caps) {
  if (caps.utf8) {
    out.Glyph(kUtf8Glyphs[ch]);
  } else {
    PutLineSetGlyph(out, pen, ch, caps);
  }
}

inline void PutCell(Out& out, Pen& pen, const Frame& frame, int row, int column,
                    const TerminalCaps& caps) {
  int at = (row * kColumns + column) * 2;
  SetAttribute(out, pen, frame.cells[at + 1], caps);
  PutGlyph(out, pen, frame.cells[at], caps);
  // With autowrap off the cursor stays on the last column, but terminals
  // disagree on that: treat its place as unknown there.
  pen.column = column + 1 < kColumns ? column + 1 : -1;
}

constexpr int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// The ways the cursor is moved to a cell, and how many bytes each takes.
enum class MoveKind { kNone, kAlong, kNextRow, kAbsolute };
struct Move {
  MoveKind kind = MoveKind::kNone;
  int length = 0;
};

int AlongLength(int distance) { return 3 + (distance > 1 ? Digits(distance) : 0); }  // CUF

// The shortest move from the pen to a cell: CUF along the row when the
// pen is left of it there; CR LF to the next row (and CUF along it), which
// never scrolls as the next row is on the screen, whatever column the pen
// was at; else CUP.
Move ShortestMove(const Pen& pen, int row, int column) {
  if (pen.row == row && pen.column == column) return {};
  Move best{MoveKind::kAbsolute, 3 + Digits(row + 1) + (column > 0 ? 1 + Digits(column + 1) : 0)};
  if (pen.row == row && pen.column >= 0 && pen.column < column) {
    const int along = AlongLength(column - pen.column);
    if (along < best.length) best = {MoveKind::kAlong, along};
  }
  if (pen.row >= 0 && pen.row + 1 == row) {
    const int next_row = 2 + (column > 0 ? AlongLength(column) : 0);
    if (next_row < best.length) best = {MoveKind::kNextRow, next_row};
  }
  return best;
}

void MoveFromElsewhere(Out& out, Pen& pen, int row, int column);

inline void MoveTo(Out& out, Pen& pen, int row, int column) {
  if (pen.row != row || pen.column != column) MoveFromElsewhere(out, pen, row, column);
}

void MoveFromElsewhere(Out& out, Pen& pen, int row, int column) {
  const Move move = ShortestMove(pen, row, column);
  if (move.kind == MoveKind::kNextRow) {
    out.Put("\r\n");
    pen.column = 0;
  }
  if (move.kind == MoveKind::kAlong || (move.kind == MoveKind::kNextRow && column > 0)) {
    out.Put("\x1b[");
    if (column - pen.column > 1) out.Number(column - pen.column);
    out.Put('C');
  } else if (move.kind == MoveKind::kAbsolute) {
    out.Put("\x1b[");
    out.Number(row + 1);
    if (column > 0) {
      out.Put(';');
      out.Number(column + 1);
    }
    out.Put('H');
  }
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

// A blank whose cell an erase leaves as it is shown: no blink, and no bold
// standing in for a bright foreground.
bool Erasable(uint8_t ch, uint8_t attr, const TerminalCaps& caps) {
  return ch == ' ' && (attr & 0x80) == 0 && !(caps.colour == ColourMode::kAnsi8 && (attr & 8));
}

// How many blanks from `column` can be erased at once (ECH): the run of
// equal erasable blanks, when erasing it and moving past it is shorter
// than painting it; 0 otherwise.
// `plain_to`: the cells before it lie in a run already found too short.
int BlankRun(const Frame& next, int row, int column, const TerminalCaps& caps, int& plain_to);

inline int ErasableRun(const Frame& next, int row, int column, const TerminalCaps& caps,
                       int& plain_to) {
  if (!caps.erase_blanks || column < plain_to || next.cells[(row * kColumns + column) * 2] != ' ')
    return 0;
  return BlankRun(next, row, column, caps, plain_to);
}

int BlankRun(const Frame& next, int row, int column, const TerminalCaps& caps, int& plain_to) {
  const int at = (row * kColumns + column) * 2;
  const uint8_t attr = next.cells[at + 1];
  if (!Erasable(next.cells[at], attr, caps)) return 0;
  int end = column + 1;
  while (end < kColumns && next.cells[(row * kColumns + end) * 2] == ' ' &&
         next.cells[(row * kColumns + end) * 2 + 1] == attr)
    ++end;
  const int run = end - column;
  // ESC [ K to the row's end; else ESC [ n X, and ESC [ n C past it.
  const int cost = end == kColumns ? 3 : 2 * (3 + Digits(run));
  if (cost < run) return run;
  // A shorter run inside it costs no less, but for a run of ten, whose
  // nine from the next cell take a digit less.
  if (run < 10) plain_to = end;
  return 0;
}

void EraseRun(Out& out, Pen& pen, const Frame& next, int row, int column, int run,
              const TerminalCaps& caps) {
  SetAttribute(out, pen, next.cells[(row * kColumns + column) * 2 + 1], caps);
  // The cursor stays where it is.
  if (column + run == kColumns) {
    out.Put("\x1b[K");
  } else {
    out.Put("\x1b[");
    out.Number(run);
    out.Put('X');
  }
}

// A row of a terminal whose contents are unknown: every cell is sent.
void WriteWholeRow(Out& out, Pen& pen, const Frame& next, int row, const TerminalCaps& caps) {
  out.Room(kColumns * kMostPerCell);
  int plain_to = 0;
  for (int column = 0; column < kColumns;) {
    MoveTo(out, pen, row, column);
    if (const int run = ErasableRun(next, row, column, caps, plain_to); run > 0) {
      EraseRun(out, pen, next, row, column, run, caps);
      column += run;
    } else {
      PutCell(out, pen, next, row, column, caps);
      ++column;
    }
  }
}

void WriteRow(Out& out, Pen& pen, const Frame* last, const Frame& next, int row,
              const TerminalCaps& caps) {
  if (last == nullptr) {
    WriteWholeRow(out, pen, next, row, caps);
    return;
  }
  int column = 0;
  while (column < kColumns && !CellDiffers(last, next, row, column)) ++column;
  // Each cell of the row is written at most once (a repaint taken back
  // leaves no bytes), so the row's room is room for all of them.
  out.Room(kColumns * kMostPerCell);
  int plain_to = 0;
  while (column < kColumns) {
    MoveTo(out, pen, row, column);
    int following;
    if (const int run = ErasableRun(next, row, column, caps, plain_to); run > 0) {
      EraseRun(out, pen, next, row, column, run, caps);
      following = column + run;
    } else {
      PutCell(out, pen, next, row, column, caps);
      following = column + 1;
    }
    while (following < kColumns && !CellDiffers(last, next, row, following)) ++following;
    if (following >= kColumns) break;
    if (pen.column == following || pen.column < 0) {
      column = following;
      continue;
    }
    // Repaint the unchanged cells in between when that is no longer than
    // jumping over them; else take the repaint back.
    const int jump = ShortestMove(pen, row, following).length;
    char* before = out.Mark();
    const Pen jumped = pen;
    for (int c = pen.column; c < following; ++c) PutCell(out, pen, next, row, c, caps);
    if (out.Mark() - before > jump) {
      out.Back(before);
      pen = jumped;
    }
    column = following;
  }
}

}  // namespace

std::string WriteFrame(const Frame* last, const Frame& next, const TerminalCaps& caps) {
  std::string text;
  text.reserve(last == nullptr ? 16384 : 4096);
  Out out(text);
  Pen pen;
  bool cursor_was_visible = last == nullptr || last->cursor_visible;
  bool drawing = false;
  out.Room(64);
  for (int row = 0; row < kRows; ++row) {
    if (!RowDiffers(last, next, row)) continue;
    if (!drawing && cursor_was_visible) out.Put("\x1b[?25l");  // no cursor flying over the picture
    drawing = true;
    WriteRow(out, pen, last, next, row, caps);
  }
  out.Room(64);
  if (pen.in_acs) out.Put(caps.exit_acs);
  bool moved = last == nullptr || last->cursor_row != next.cursor_row ||
               last->cursor_column != next.cursor_column;
  if (next.cursor_visible) {
    if (drawing || moved) {
      pen.row = pen.column = -1;
      MoveTo(out, pen, next.cursor_row, next.cursor_column);
    }
    if (drawing || !cursor_was_visible) out.Put("\x1b[?25h");
  } else if (!drawing && cursor_was_visible) {
    out.Put("\x1b[?25l");
  }
  out.Finish();
  return text;
}

std::string TooSmallMessage(int rows, int columns, bool utf8) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  int row = 0;
  for (const char* key : {"too-small.1", "too-small.2", "too-small.3"}) {
    if (row >= rows) break;
    out += "\x1b[";
    out += std::to_string(row + 1);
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
