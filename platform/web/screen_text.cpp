#include "platform/web/screen_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/cp437.h"

namespace platform::web {

namespace {

constexpr int kMinimumBarLength = 6;

uint8_t Char(const uint8_t* video, int row, int column) {
  return video[(row * kColumns + column) * 2];
}
uint8_t Attr(const uint8_t* video, int row, int column) {
  return video[(row * kColumns + column) * 2 + 1];
}

// Shades, frame lines and blocks of code page 437.
bool IsDrawing(uint8_t ch) { return ch >= 0xB0 && ch <= 0xDF; }
// The drawing of a frame's top, bottom or dividing line: all but the
// shades, the blocks and the two upright lines.
bool IsFrameLine(uint8_t ch) { return IsDrawing(ch) && ch > 0xB3 && ch != 0xBA && ch < 0xDB; }
bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF || IsDrawing(ch); }

struct Run {
  int row, first, last;  // columns, inclusive
  uint8_t attr;
  int rows = 1;  // a button drawn over several rows
};

bool HasText(const uint8_t* video, int row, int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (!IsBlank(Char(video, row, c))) return true;
  }
  return false;
}

// Whether columns of a row are words set into a frame line, as a
// window's title or footer: a line's drawing in them, or reached from them
// on both sides through words with gaps of up to two blanks.
bool InFrameLine(const uint8_t* video, int row, int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (IsFrameLine(Char(video, row, c))) return true;
  }
  for (int side : {-1, 1}) {
    bool line = false;
    int blanks = 0;
    for (int c = side < 0 ? first - 1 : last + 1; c >= 0 && c < kColumns && blanks <= 2;
         c += side) {
      uint8_t ch = Char(video, row, c);
      line = IsFrameLine(ch);
      if (IsDrawing(ch)) break;  // a line, or a window's side
      blanks = IsBlank(ch) ? blanks + 1 : 0;
    }
    if (!line) return false;
  }
  return true;
}

bool SameBackground(const uint8_t* video, int row, int first, int last, uint8_t* background) {
  *background = Attr(video, row, first) & 0x70;
  for (int c = first; c <= last; ++c) {
    if ((Attr(video, row, c) & 0x70) != *background) return false;
  }
  return true;
}

// Whether rows other than `except` show the run's columns in `attr`: the
// list's other items, when there are several.
bool SharedBy(const uint8_t* video, const Run& run, int except, uint8_t attr) {
  int rows = 0;
  for (int row = 0; row < kRows; ++row) {
    if (row == except || (row >= run.row && row < run.row + run.rows)) continue;
    bool same = true;
    for (int c = run.first; c <= run.last && same; ++c) same = Attr(video, row, c) == attr;
    if (same) ++rows;
  }
  return rows > 0;
}

// Another item over the run's columns above or below it, one blank row
// allowed between: 0 none, 1 an item, 2 an item whose colours other items
// share, as the rest of a list.
int ItemAboveOrBelow(const uint8_t* video, const Run& run) {
  int found = 0;
  for (int side : {-1, 1}) {
    int row = side < 0 ? run.row - 1 : run.row + run.rows;
    for (int step = 0; step < 2 && row >= 0 && row < kRows; ++step, row += side) {
      uint8_t background = 0;
      if (!SameBackground(video, row, run.first, run.last, &background)) break;
      bool text = HasText(video, row, run.first, run.last);
      if (text && background != (run.attr & 0x70) &&
          !InFrameLine(video, row, run.first, run.last)) {
        found = std::max(found, SharedBy(video, run, row, Attr(video, row, run.first)) ? 2 : 1);
      }
      if (text) break;
    }
  }
  return found;
}

// Another button just left or right of the run, on its rows: a run of
// another background with text, a gap of up to two cells between. 2 when
// another run has its colours too (the rest of a row of buttons).
int ButtonBeside(const uint8_t* video, const Run& run, const std::vector<Run>& runs) {
  int found = 0;
  for (const Run& other : runs) {
    if (other.row != run.row || other.rows != run.rows) continue;
    if ((other.attr & 0x70) == (run.attr & 0x70)) continue;
    int gap = other.first > run.last ? other.first - run.last - 1 : run.first - other.last - 1;
    if (gap < 0 || gap > 2 || !HasText(video, other.row, other.first, other.last)) continue;
    int same = 0;
    for (const Run& r : runs) same += r.attr == other.attr ? 1 : 0;
    found = std::max(found, same > 1 ? 2 : 1);
  }
  return found;
}

std::string Words(const uint8_t* video, const Run& run) {
  std::string text;
  for (int row = run.row; row < run.row + run.rows; ++row) {
    for (int c = run.first; c <= run.last; ++c) {
      uint8_t ch = Char(video, row, c);
      if (IsBlank(ch)) {
        if (!text.empty() && text.back() != ' ') text.push_back(' ');
      } else {
        AppendUtf8(text, Cp437ToUnicode(ch));
      }
    }
    if (!text.empty() && text.back() != ' ') text.push_back(' ');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A heading: a word of four capitals or more, and more capitals than
// small letters.
bool IsHeading(const std::string& row) {
  int capitals = 0, small = 0, word = 0, longest = 0;
  for (char c : row) {
    auto u = static_cast<unsigned char>(c);
    if (std::isupper(u)) {
      ++capitals;
      longest = std::max(longest, ++word);
    } else {
      word = 0;
      if (std::islower(u)) ++small;
    }
  }
  return longest >= 4 && capitals > small;
}

std::string Collapsed(const std::string& row) {
  std::string out;
  for (char c : row) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

ScreenText ReadScreenText(const uint8_t* video) {
  ScreenText text;
  // A window's title set in its frame names what is in front; otherwise
  // the topmost heading names the screen.
  std::string framed_title;
  std::vector<Run> runs;
  for (int row = 0; row < kRows; ++row) {
    std::string& line = text.rows[static_cast<std::size_t>(row)];
    for (int c = 0; c < kColumns; ++c) {
      uint8_t ch = Char(video, row, c);
      AppendUtf8(line, IsDrawing(ch) ? U' ' : Cp437ToUnicode(ch));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (IsHeading(line)) {
      bool framed = false;
      for (int c = 0; c < kColumns; ++c) framed = framed || IsFrameLine(Char(video, row, c));
      if (framed) {
        framed_title = Collapsed(line);  // the lowest window's
      } else if (text.title.empty()) {
        text.title = Collapsed(line);
      }
    }

    int first = 0;
    for (int c = 1; c <= kColumns; ++c) {
      if (c < kColumns && Attr(video, row, c) == Attr(video, row, first)) continue;
      if (c - first >= kMinimumBarLength)
        runs.push_back({row, first, c - 1, Attr(video, row, first)});
      first = c;
    }
  }
  if (!framed_title.empty()) text.title = framed_title;
  // A run with the same one below it is one button of several rows.
  std::vector<Run> merged;
  for (const Run& run : runs) {
    bool joined = false;
    for (Run& m : merged) {
      if (m.attr == run.attr && m.first == run.first && m.last == run.last &&
          m.row + m.rows == run.row) {
        ++m.rows;
        joined = true;
        break;
      }
    }
    if (!joined) merged.push_back(run);
  }
  // Runs of one colour and size in several places are a table's stripes or
  // a form's fields, not a selection.
  std::map<std::pair<uint8_t, int>, int> count;
  for (const Run& run : merged) ++count[{run.attr, run.last - run.first}];
  // The best bar has the most list beside it, then the most cells.
  int best_strength = 0, best_length = 0;
  for (const Run& run : merged) {
    if (count[{run.attr, run.last - run.first}] != 1) continue;
    bool has_text = false;
    for (int row = run.row; row < run.row + run.rows; ++row) {
      has_text = has_text || HasText(video, row, run.first, run.last);
    }
    if (!has_text || InFrameLine(video, run.row, run.first, run.last)) continue;
    // A block of rows is a button only; a list's other items are the
    // rows that merge into one.
    int strength = std::max(run.rows == 1 ? ItemAboveOrBelow(video, run) : 0,
                            ButtonBeside(video, run, merged));
    int length = run.last - run.first + 1;
    if (strength == 0 || strength < best_strength ||
        (strength == best_strength && length <= best_length)) {
      continue;
    }
    best_strength = strength;
    best_length = length;
    text.highlighted_row = run.row;
    text.highlighted_text = Words(video, run);
  }
  return text;
}

std::string PageText(const ScreenText& text) {
  std::string joined;
  for (const std::string& row : text.rows) {
    joined += row;
    joined += '\n';
  }
  joined += text.highlighted_text + '\n' + text.title + '\n';
  return joined;
}

std::string PrintJobText(const std::string& job) {
  std::string text;
  for (char c : job) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\r') continue;
    if (byte == '\n' || byte == '\f' || byte == '\t') {
      text.push_back(c);
    } else if (byte >= 0x20) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    }
  }
  return text;
}

}  // namespace platform::web
