#include "tools/screens/screen_layout.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <span>

#include "console/screen_entries.h"
#include "console/screen_layouts.h"

namespace screen_tools {

namespace {

using console::CellRun;
using console::FieldUse;
using console::ScreenLayout;

bool Contains(std::span<const int16_t> entries, int entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

std::vector<CellRun> BarRuns(const console::HighlightBar& bar) {
  std::vector<CellRun> runs;
  for (int16_t row : bar.rows)
    runs.push_back({console::Row(row), console::Column(bar.column),
                    console::Column(bar.column + bar.width - 1)});
  return runs;
}

void Add(std::vector<LayoutRule>& rules, int entry, RuleKind kind, std::span<const CellRun> runs,
         int attr, const std::string& why, bool input = false) {
  for (const CellRun& run : runs)
    rules.push_back({entry, kind, {run.row, run.first, run.last}, attr, why, input});
}

// The rules of one screen's record: its bar, its fields and what the
// windows over it must leave of them.
void AddScreenRules(std::vector<LayoutRule>& rules, const ScreenLayout& screen, int& next_group) {
  const auto bar = BarRuns(screen.bar);
  Add(rules, screen.entry, RuleKind::Cover, bar, 0, "highlight bar");
  Add(rules, screen.entry, RuleKind::Attr, bar, screen.bar.unselected,
      "highlight bar: only attributes are repainted, so the picture holds the unselected colour");
  Add(rules, screen.entry, RuleKind::Label, bar, 0, "highlight bar without an item text");

  for (const console::FieldGroup& group : screen.fields) {
    Add(rules, screen.entry, RuleKind::Cover, group.runs, 0, group.why);
    if (group.use == FieldUse::kCursor) continue;
    Add(rules, screen.entry, RuleKind::Blank, group.runs, 0, group.why);
    if (group.use == FieldUse::kBlank) continue;
    // The first cell's colour is what the text takes.
    for (const CellRun& run : group.runs) {
      Add(rules, screen.entry, RuleKind::Uniform, std::span(&run, 1), next_group, group.why,
          group.use == FieldUse::kInput);
      if (!group.one_colour) ++next_group;
    }
    if (group.one_colour) ++next_group;
  }

  for (const console::FieldGuard& guard : screen.guards) {
    const RuleKind kind = guard.keep == console::Keep::kFree ? RuleKind::Avoid : RuleKind::Whole;
    for (int16_t window : guard.windows) {
      if (guard.bar) Add(rules, window, kind, bar, 0, guard.why);
      for (std::size_t g = 0; g < screen.fields.size(); ++g)
        if (guard.groups & (1u << g)) Add(rules, window, kind, screen.fields[g].runs, 0, guard.why);
    }
  }
}

std::vector<LayoutRule> BuildRules() {
  std::vector<LayoutRule> rules;
  int next_group = 1;
  for (const ScreenLayout* screen : console::kScreenLayouts)
    AddScreenRules(rules, *screen, next_group);
  return rules;
}

// Every picture shown over the screen: its help, its general help, its
// notes and the other windows of its record.
std::vector<console::Window> WindowsOver(const ScreenLayout& screen) {
  std::vector<console::Window> windows;
  auto add = [&](int16_t entry) {
    if (entry == console::kNoEntry) return;
    for (const console::Window& w : windows)
      if (w.entry == entry) return;
    windows.push_back({.entry = entry});
  };
  for (int16_t e : screen.help) add(e);
  add(screen.general_help);
  for (int16_t e : screen.notes) add(e);
  windows.insert(windows.end(), screen.windows.begin(), screen.windows.end());
  return windows;
}

const ScreenLayout* LayoutOf(int entry) {
  for (const ScreenLayout* screen : console::kScreenLayouts)
    if (screen->entry == entry) return screen;
  return nullptr;
}

bool Overlap(const Picture& a, const Picture& b) {
  return !(a.left + a.width - 1 < b.left || b.left + b.width - 1 < a.left ||
           a.top + a.height - 1 < b.top || b.top + b.height - 1 < a.top);
}

std::string Cell(int col, int row) {
  return "column " + std::to_string(col) + ", row " + std::to_string(row);
}

// Code page 437 box-drawing glyphs, B3h to DAh.
bool IsFrame(uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

// Letters, digits, signs and arrows: what a word is made of. Frame lines,
// shades and blocks are drawing, not text.
bool IsWordGlyph(uint8_t c) { return c > ' ' && c != 0xFF && !(c >= 0xB0 && c <= 0xDF); }

// The pictures shown over a partial screen, whose frame stays in view
// around them. The full screens are left out: their frame is the edge of
// the screen, and a window reaching it stands in front of the whole screen.
struct ShownOver {
  int base;
  std::vector<int> over;
};

std::vector<ShownOver> PicturesShownOver() {
  std::vector<ShownOver> groups;
  for (const ScreenLayout* screen : console::kScreenLayouts) {
    if (Contains(console::kFullScreens, screen->entry)) continue;
    ShownOver group{screen->entry, {}};
    for (const console::Window& w : WindowsOver(*screen)) group.over.push_back(w.entry);
    group.over.insert(group.over.end(), screen->buttons.begin(), screen->buttons.end());
    if (!group.over.empty()) groups.push_back(group);
  }
  return groups;
}

enum class Side { Top, Bottom, Left, Right };

bool IsHorizontal(uint8_t c) { return c == 0xC4 || c == 0xCD; }
bool IsVertical(uint8_t c) { return c == 0xB3 || c == 0xBA; }

// The junction of a border line with a line of the picture over it that
// meets it from inside the frame.
uint8_t Junction(Side side, uint8_t border, uint8_t meeting) {
  const bool double_border = border == 0xCD || border == 0xBA;
  const bool double_meeting = meeting == 0xCD || meeting == 0xBA;
  // Indexed [double border][double meeting].
  static const uint8_t top[2][2] = {{0xC2, 0xD2}, {0xD1, 0xCB}};     // ┬ ╥ ╤ ╦
  static const uint8_t bottom[2][2] = {{0xC1, 0xD0}, {0xCF, 0xCA}};  // ┴ ╨ ╧ ╩
  static const uint8_t left[2][2] = {{0xC3, 0xC6}, {0xC7, 0xCC}};    // ├ ╞ ╟ ╠
  static const uint8_t right[2][2] = {{0xB4, 0xB5}, {0xB6, 0xB9}};   // ┤ ╡ ╢ ╣
  const auto& table = side == Side::Top      ? top
                      : side == Side::Bottom ? bottom
                      : side == Side::Left   ? left
                                             : right;
  return table[double_border ? 1 : 0][double_meeting ? 1 : 0];
}

// Where `over` lies inside `base` and on one of its framed border rows or
// columns, its cells there must carry the frame on: the same line in the
// frame's colour, or the junction where its own side or rule meets it.
void CheckBorderContinued(const Picture& base, const Picture& over,
                          const std::function<void(int, const std::string&)>& report) {
  const int right = base.left + base.width - 1;
  const int bottom = base.top + base.height - 1;
  if (over.left < base.left || over.top < base.top || over.left + over.width - 1 > right ||
      over.top + over.height - 1 > bottom)
    return;
  struct Edge {
    Side side;
    bool on;
    int ref_col, ref_row;  // a cell of the frame's line next to its corner
    int dcol, drow;        // from the border into the frame
  };
  const Edge edges[] = {
      {Side::Top, over.top == base.top, base.left + 1, base.top, 0, 1},
      {Side::Bottom, over.top + over.height - 1 == bottom, base.left + 1, bottom, 0, -1},
      {Side::Left, over.left == base.left, base.left, base.top + 1, 1, 0},
      {Side::Right, over.left + over.width - 1 == right, right, base.top + 1, -1, 0},
  };
  for (const Edge& e : edges) {
    if (!e.on) continue;
    const bool across = e.side == Side::Top || e.side == Side::Bottom;
    const uint8_t line = base.Char(e.ref_col, e.ref_row);
    if (across ? !IsHorizontal(line) : !IsVertical(line)) continue;  // no frame on this side
    const int line_attr = base.Attr(e.ref_col, e.ref_row);
    const int count = across ? over.width : over.height;
    // A window's title or footer may stand in a border row it carries on, as
    // in its own: words with one blank either side, between lines.
    std::vector<bool> caption(static_cast<size_t>(count), false);
    if (across) {
      const int row = e.side == Side::Top ? base.top : bottom;
      for (int k = 0; k < count;) {
        if (IsFrame(over.Char(over.left + k, row))) {
          ++k;
          continue;
        }
        int end = k;
        bool words = false;
        while (end < count && !IsFrame(over.Char(over.left + end, row)))
          words |= IsWordGlyph(over.Char(over.left + end++, row));
        const bool framed = end - k >= 3 && over.Char(over.left + k, row) == ' ' &&
                            over.Char(over.left + end - 1, row) == ' ' &&
                            over.Char(over.left + k + 1, row) != ' ' &&
                            over.Char(over.left + end - 2, row) != ' ';
        if (words && framed)
          for (int j = k; j < end; ++j) caption[static_cast<size_t>(j)] = true;
        k = end;
      }
    }
    for (int k = 0; k < count; ++k) {
      if (caption[static_cast<size_t>(k)]) continue;
      const int col = across ? over.left + k : (e.side == Side::Left ? base.left : right);
      const int row = across ? (e.side == Side::Top ? base.top : bottom) : over.top + k;
      const bool corner = (col == base.left || col == right) && (row == base.top || row == bottom);
      uint8_t want = corner ? base.Char(col, row) : line;
      const int want_attr = corner ? base.Attr(col, row) : line_attr;
      if (!corner && over.Holds(col + e.dcol, row + e.drow)) {
        const uint8_t inner = over.Char(col + e.dcol, row + e.drow);
        if (across ? IsVertical(inner) : IsHorizontal(inner)) want = Junction(e.side, line, inner);
      }
      // The frame's own junction there (a line of the screen joining it) is
      // carried on as it is.
      const bool frames_own = base.Char(col, row) != line &&
                              over.Char(col, row) == base.Char(col, row) &&
                              over.Attr(col, row) == base.Attr(col, row);
      if (!frames_own && (over.Char(col, row) != want || over.Attr(col, row) != want_attr)) {
        char buf[120];
        std::snprintf(buf, sizeof buf,
                      " lies on entry %d's border: %02X in %02X there, not %02X in %02X",
                      base.entry, over.Char(col, row), over.Attr(col, row), want, want_attr);
        report(over.entry, Cell(col, row) + buf);
        break;
      }
    }
  }
}

// The screen as it shows once the pictures are painted in order.
struct Composite {
  std::array<uint8_t, 2000> ch{};
  std::array<uint8_t, 2000> attr{};
  Composite() {
    ch.fill(' ');
    attr.fill(0x07);
  }
  void Paint(const Picture& p) {
    for (int row = p.top; row < p.top + p.height && row <= 25; ++row)
      for (int col = p.left; col < p.left + p.width && col <= 80; ++col) {
        ch[At(col, row)] = p.Char(col, row);
        attr[At(col, row)] = p.Attr(col, row);
      }
  }
  uint8_t Char(int col, int row) const {
    return col < 1 || col > 80 || row < 1 || row > 25 ? ' ' : ch[At(col, row)];
  }
  static size_t At(int col, int row) { return static_cast<size_t>((row - 1) * 80 + col - 1); }
};

Composite Under(std::span<const Picture> pictures, const std::vector<int>& under) {
  Composite screen;
  for (int e : under) screen.Paint(pictures[static_cast<size_t>(e)]);
  return screen;
}

// Dark grey on black: a window's shadow over the screen under it.
constexpr uint8_t kShadow = 0x08;

// Glyphs with a line running down through the cell.
bool HasVerticalStroke(uint8_t c) {
  switch (c) {
    case 0xB3:
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB9:
    case 0xBA:
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xCC:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return true;
    default:
      return false;
  }
}

// Working screens stay up while the user works on them, so every field box
// beside them shows for as long; the help windows and notes go at the next
// key, and only a figure half hidden beside them misleads.
bool IsWorkingScreen(int entry) {
  const ScreenLayout* screen = LayoutOf(entry);
  return screen != nullptr && screen->working;
}

// A field of a picture under the window that the window holds in part: the
// rest of the figure (or of the field's box) shows beside it.
void CheckFieldsBeside(std::span<const Picture> pictures, const std::vector<int>& under,
                       const Picture& window,
                       const std::function<void(int, const std::string&)>& report) {
  for (const LayoutRule& rule : LayoutRules()) {
    if (rule.kind != RuleKind::Uniform) continue;
    if (rule.input && !IsWorkingScreen(window.entry)) continue;
    const auto owner_at = std::find(under.begin(), under.end(), rule.entry);
    if (owner_at == under.end()) continue;
    const Span& s = rule.span;
    // A field that a later picture of the stack hides shows nothing beside
    // the window.
    const bool hidden = std::any_of(owner_at + 1, under.end(), [&](int e) {
      const Picture& p = pictures[static_cast<size_t>(e)];
      return p.Holds(s.first, s.row) && p.Holds(s.last, s.row);
    });
    if (hidden) continue;
    // An empty input field drawn in its screen's background shows nothing.
    const Picture& owner = pictures[static_cast<size_t>(rule.entry)];
    if (rule.input && owner.Holds(s.first - 1, s.row) &&
        (owner.Attr(s.first, s.row) & 0x70) == (owner.Attr(s.first - 1, s.row) & 0x70))
      continue;
    int held = 0;
    for (int col = s.first; col <= s.last; ++col) held += window.Holds(col, s.row) ? 1 : 0;
    if (held != 0 && held != s.last - s.first + 1)
      report(window.entry, "holds only part of row " + std::to_string(s.row) + ", columns " +
                               std::to_string(s.first) + "-" + std::to_string(s.last) +
                               " of entry " + std::to_string(rule.entry) +
                               ", so the rest shows beside it: " + rule.why);
  }
}

// A word of the screen under the window that the window covers in part.
void CheckWordsBeside(const Composite& screen, const Picture& window,
                      const std::function<void(int, const std::string&)>& report) {
  for (int row = std::max(1, window.top); row < window.top + window.height && row <= 25; ++row)
    for (int col = 1; col <= 80;) {
      if (!IsWordGlyph(screen.Char(col, row))) {
        ++col;
        continue;
      }
      const int first = col;
      std::string word;
      int held = 0;
      for (; col <= 80 && IsWordGlyph(screen.Char(col, row)); ++col) {
        const uint8_t c = screen.Char(col, row);
        word += c < 0x7F ? static_cast<char>(c) : '.';
        held += window.Holds(col, row) ? 1 : 0;
      }
      if (held != 0 && held != col - first)
        report(window.entry,
               "cuts the word \"" + word + "\" of the screen under it at " + Cell(first, row));
    }
}

// The window's wall on one side: its outermost column, or the one next to
// it, with a line down most of its rows; 0 when it has none.
int WallColumn(const Picture& w, bool left) {
  const int rows = w.height - 2;
  if (rows < 1) return 0;
  for (int k = 0; k < 2 && k < w.width; ++k) {
    const int col = left ? w.left + k : w.left + w.width - 1 - k;
    int lines = 0;
    for (int row = w.top + 1; row < w.top + w.height - 1; ++row)
      lines += HasVerticalStroke(w.Char(col, row)) ? 1 : 0;
    if (2 * lines >= rows) return col;
  }
  return 0;
}

// A wall of the window standing right beside a wall of the screen under it
// ("║║") on one side and not on the other.
void CheckDoubledWalls(Composite screen, const Picture& window,
                       const std::function<void(int, const std::string&)>& report) {
  const int left = WallColumn(window, true);
  const int right = WallColumn(window, false);
  if (!left || !right) return;
  screen.Paint(window);
  auto doubled = [&](int col) {
    if (col < 1 || col > 80) return false;
    int lines = 0, rows = 0;
    for (int row = window.top + 1; row < window.top + window.height - 1 && row <= 25; ++row) {
      ++rows;
      lines += HasVerticalStroke(screen.Char(col, row)) ? 1 : 0;
    }
    return rows > 0 && 2 * lines >= rows;
  };
  const bool on_left = doubled(left - 1);
  const bool on_right = doubled(right + 1);
  if (on_left != on_right)
    report(window.entry, std::string("its wall at column ") +
                             std::to_string(on_left ? left : right) +
                             " stands beside a wall of the screen under it, and the other side's "
                             "does not: a wall doubled on one side only");
}

// A shadow is what lies under the window in dark grey: its glyphs must be
// those of the screen under it, or it shows a stale copy. A blank shadow
// (as a window shown over two screens casts) shows nothing wrong.
void CheckShadow(const Composite& screen, const Picture& window,
                 const std::function<void(int, const std::string&)>& report) {
  for (int row = window.top; row < window.top + window.height; ++row)
    for (int col = window.left; col < window.left + window.width; ++col)
      if (window.Attr(col, row) == kShadow && window.Char(col, row) != ' ' &&
          window.Char(col, row) != screen.Char(col, row)) {
        char buf[120];
        std::snprintf(buf, sizeof buf, " is shadow, but shows %02X where %02X lies under it",
                      window.Char(col, row), screen.Char(col, row));
        report(window.entry, Cell(col, row) + buf);
        return;
      }
}

// The lines of a box-drawing glyph leaving its cell: up, down, left, right.
enum Arm : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

uint8_t Arms(uint8_t c) {
  // Code page 437, B3h to DAh, in order.
  static const uint8_t table[] = {
      kUp | kDown,                   // │
      kUp | kDown | kLeft,           // ┤
      kUp | kDown | kLeft,           // ╡
      kUp | kDown | kLeft,           // ╢
      kDown | kLeft,                 // ╖
      kDown | kLeft,                 // ╕
      kUp | kDown | kLeft,           // ╣
      kUp | kDown,                   // ║
      kDown | kLeft,                 // ╗
      kUp | kLeft,                   // ╝
      kUp | kLeft,                   // ╜
      kUp | kLeft,                   // ╛
      kDown | kLeft,                 // ┐
      kUp | kRight,                  // └
      kUp | kLeft | kRight,          // ┴
      kDown | kLeft | kRight,        // ┬
      kUp | kDown | kRight,          // ├
      kLeft | kRight,                // ─
      kUp | kDown | kLeft | kRight,  // ┼
      kUp | kDown | kRight,          // ╞
      kUp | kDown | kRight,          // ╟
      kUp | kRight,                  // ╚
      kDown | kRight,                // ╔
      kUp | kLeft | kRight,          // ╩
      kDown | kLeft | kRight,        // ╦
      kUp | kDown | kRight,          // ╠
      kLeft | kRight,                // ═
      kUp | kDown | kLeft | kRight,  // ╬
      kUp | kLeft | kRight,          // ╧
      kUp | kLeft | kRight,          // ╨
      kDown | kLeft | kRight,        // ╤
      kDown | kLeft | kRight,        // ╥
      kUp | kRight,                  // ╙
      kUp | kRight,                  // ╘
      kDown | kRight,                // ╒
      kDown | kRight,                // ╓
      kUp | kDown | kLeft | kRight,  // ╫
      kUp | kDown | kLeft | kRight,  // ╪
      kUp | kLeft,                   // ┘
      kDown | kRight,                // ┌
  };
  return IsFrame(c) ? table[c - 0xB3] : 0;
}

struct Step {
  Arm out, in;  // the arm leaving the window's edge, the arm coming back
  int dcol, drow;
};

// Each edge cell of the window with the neighbours outside it, and calls
// `visit` for every pair that lies on the screen.
void ForEachEdge(const Picture& w, const std::function<void(int, int, const Step&)>& visit) {
  const Step up{kUp, kDown, 0, -1}, down{kDown, kUp, 0, 1}, left{kLeft, kRight, -1, 0},
      right{kRight, kLeft, 1, 0};
  const int last_col = w.left + w.width - 1, last_row = w.top + w.height - 1;
  for (int row = w.top; row <= last_row; ++row)
    for (int col = w.left; col <= last_col; ++col) {
      for (const Step* step : {&up, &down, &left, &right}) {
        const bool edge = (step == &up && row == w.top) || (step == &down && row == last_row) ||
                          (step == &left && col == w.left) || (step == &right && col == last_col);
        const int ncol = col + step->dcol, nrow = row + step->drow;
        if (edge && ncol >= 1 && ncol <= 80 && nrow >= 1 && nrow <= 25) visit(col, row, *step);
      }
    }
}

// Lines meet at a window's edge. A line of the screen under the window that
// runs into a blank or a letter of its edge dangles; one that runs on in
// the window's own border (the window lies on a border row or a wall) must
// join it (╦ ╩ ╣ ╠) rather than meet a corner. A line that meets the
// window's wall across it is covered, unless the window lies on a wall of
// the screen under it, whose junctions it keeps. And a line of the window that
// leaves its edge meets one outside.
void CheckLinesJoin(const Composite& screen, const Picture& window,
                    const std::function<void(int, const std::string&)>& report) {
  ForEachEdge(window, [&](int col, int row, const Step& step) {
    if (window.Attr(col, row) == kShadow) return;  // the shadow falls over the line
    const bool in = (Arms(screen.Char(col + step.dcol, row + step.drow)) & step.in) != 0;
    const uint8_t arms = Arms(window.Char(col, row));
    const bool out = (arms & step.out) != 0;
    // Across the window's wall a line is covered, unless the window lies on
    // the screen's own wall there and hides its junction.
    const uint8_t under = Arms(screen.Char(col, row));
    const bool on_line = (arms & under) == arms && (under & step.out) != 0;
    const bool crossed = arms != 0 && (arms & step.in) == 0 && !on_line;
    if (in && !out && !crossed)
      report(window.entry, Cell(col, row) +
                               ": a line of the screen under it runs into its edge and stops "
                               "there; join it");
    else if (out && !in)
      report(window.entry,
             Cell(col, row) + ": its line leaves its edge and meets nothing under it");
  });
}

// A box floats over the screen when it has its own frame and no line of the
// screen under it meets it: such boxes cast the one-cell shadow, so that each
// stands apart from what it covers in one way.
bool Floats(const Composite& screen, const Picture& window) {
  if (window.height < 3 || window.width * window.height > 640) return false;
  if ((Arms(window.Char(window.left, window.top)) & (kDown | kRight)) != (kDown | kRight))
    return false;
  // A line crossing its edge is covered; one running on along its edge
  // holds the box to the screen.
  bool met = false;
  ForEachEdge(window, [&](int col, int row, const Step& step) {
    if (window.Attr(col, row) == kShadow) return;
    const bool in = (Arms(screen.Char(col + step.dcol, row + step.drow)) & step.in) != 0;
    met |= in && (Arms(window.Char(col, row)) & (step.in | step.out)) != 0;
  });
  return !met;
}

void CheckFloatingShadow(const Composite& screen, const Picture& window,
                         const std::function<void(int, const std::string&)>& report) {
  if (!Floats(screen, window)) return;
  const int right = window.left + window.width - 1, bottom = window.top + window.height - 1;
  for (int row = window.top + 1; row <= bottom; ++row)
    if (window.Attr(right, row) != kShadow) {
      report(window.entry, "floats over the screen without its shadow: " + Cell(right, row) +
                               " is not dark grey on black");
      return;
    }
  for (int col = window.left + 1; col <= right; ++col)
    if (window.Attr(col, bottom) != kShadow) {
      report(window.entry, "floats over the screen without its shadow: " + Cell(col, bottom) +
                               " is not dark grey on black");
      return;
    }
}

// The words standing in a border row between lines: a title or a footer.
std::vector<std::pair<int, std::string>> Captions(const Picture& p, int row) {
  std::vector<std::pair<int, std::string>> found;
  for (int col = p.left; col < p.left + p.width;) {
    if (IsFrame(p.Char(col, row)) || p.Attr(col, row) == kShadow) {
      ++col;
      continue;
    }
    const int first = col;
    std::string text;
    while (col < p.left + p.width && !IsFrame(p.Char(col, row)) && p.Attr(col, row) != kShadow) {
      const uint8_t c = p.Char(col++, row);
      text += c < 0x80 ? static_cast<char>(c) : '~';
    }
    const bool framed = first > p.left && col < p.left + p.width &&
                        IsHorizontal(p.Char(first - 1, row)) && IsHorizontal(p.Char(col, row));
    if (framed && text.find_first_not_of(' ') != std::string::npos) found.emplace_back(first, text);
  }
  return found;
}

// One blank column inside each wall before the text; in a tall window a
// blank row under its title and above its footer. (Screens that carry
// fields and bars are laid out by their own records.)
constexpr int kTallRows = 15;

void CheckMargins(const Picture& window,
                  const std::function<void(int, const std::string&)>& report) {
  if (LayoutOf(window.entry) != nullptr) return;
  const int left = WallColumn(window, true), right = WallColumn(window, false);
  if (!left || !right) return;
  int bottom = window.top + window.height - 1;
  if (window.Attr(window.left + 1, bottom) == kShadow) --bottom;
  for (int row = window.top + 1; row < bottom; ++row)
    for (int col : {left + 1, right - 1})
      if (IsWordGlyph(window.Char(col, row))) {
        report(window.entry, Cell(col, row) + ": its text runs into its wall");
        return;
      }
  if (bottom - window.top + 1 < kTallRows) return;
  for (int row : {window.top + 1, bottom - 1})
    for (int col = left + 1; col < right; ++col)
      if (IsWordGlyph(window.Char(col, row))) {
        report(window.entry, "row " + std::to_string(row) +
                                 ": a tall window keeps a blank row under its title and above "
                                 "its footer");
        return;
      }
}

// Footers speak one grammar (data/screens/README.md, and the translations'
// README): a key and what it does, no colon; a window that goes at the next
// input says so in one of a few phrases.
const FooterGrammar* GrammarOf(std::string_view language) {
  static const FooterGrammar kEnglish{"close",
                                      {"Any key closes this and acts", "Any key closes this",
                                       "A move or edit closes this", "? or a move closes this"}};
  // Code page 437 bytes, as Captions reads them: the accents are '~'.
  static const FooterGrammar kSpanish{"cierra",
                                      {"Cualquier tecla cierra y act~a", "Cualquier tecla cierra",
                                       "Mover o editar cierra", "? o mover cierra"}};
  if (language == "en") return &kEnglish;
  if (language == "es") return &kSpanish;
  return nullptr;
}

void CheckFooter(const Picture& window, const FooterGrammar& grammar,
                 const std::function<void(int, const std::string&)>& report) {
  int bottom = window.top + window.height - 1;
  // A shadowed box's frame ends a row above its shadow.
  if (window.Attr(window.left + 1, bottom) == kShadow) --bottom;
  for (const auto& [col, text] : Captions(window, bottom)) {
    const std::string words = text.substr(1, text.size() - 2);
    if (words.find(':') != std::string::npos)
      report(window.entry, "its footer \"" + words + "\" puts a colon after a key");
    const bool known = std::any_of(grammar.phrases.begin(), grammar.phrases.end(),
                                   [&](const char* phrase) { return words.rfind(phrase, 0) == 0; });
    if (words.find(grammar.closes) != std::string::npos && !known)
      report(window.entry, "its footer \"" + words + "\" says how it closes in other words");
  }
}

void CheckHelpSeries(std::span<const Picture> pictures,
                     const std::function<void(int, const std::string&)>& report) {
  for (const auto& series : HelpSeries()) {
    std::map<int, int> axes;  // left + right column: twice the centre
    for (int e : series) {
      const Picture& p = pictures[static_cast<size_t>(e)];
      ++axes[2 * p.left + p.width - 1];
    }
    int axis = 0, most = 0;
    for (const auto& [twice_centre, count] : axes)
      if (count > most) {
        axis = twice_centre;
        most = count;
      }
    // Windows of one width: at the column most of them take.
    std::map<int, std::map<int, int>> lefts_of_width;
    for (int e : series) {
      const Picture& p = pictures[static_cast<size_t>(e)];
      ++lefts_of_width[p.width][p.left];
    }
    for (int e : series) {
      const Picture& p = pictures[static_cast<size_t>(e)];
      const int twice_centre = 2 * p.left + p.width - 1;
      if (twice_centre < axis - 2 || twice_centre > axis + 2) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "columns %d-%d are centred on column %.1f, more than a column from the "
                      "other windows of its series, on %.1f",
                      p.left, p.left + p.width - 1, twice_centre / 2.0, axis / 2.0);
        report(e, buf);
      }
      int usual = p.left, most_often = 0;
      for (const auto& [left, count] : lefts_of_width[p.width])
        if (count > most_often) {
          usual = left;
          most_often = count;
        }
      if (p.left == usual) continue;
      for (int twin : series)
        if (pictures[static_cast<size_t>(twin)].width == p.width &&
            pictures[static_cast<size_t>(twin)].left == usual) {
          report(e, "is as wide as entry " + std::to_string(twin) +
                        " of its series but sits at column " + std::to_string(p.left) + ", not " +
                        std::to_string(usual));
          break;
        }
    }
  }
}

}  // namespace

const std::vector<std::vector<int>>& HelpSeries() {
  static const std::vector<std::vector<int>> series = [] {
    std::vector<std::vector<int>> all;
    for (const ScreenLayout* screen : console::kScreenLayouts) {
      std::vector<int> help;
      for (int16_t e : screen->help)
        if (e != console::kNoEntry && std::find(help.begin(), help.end(), e) == help.end())
          help.push_back(e);
      std::sort(help.begin(), help.end());
      if (help.size() > 1) all.push_back(help);
    }
    return all;
  }();
  return series;
}

const std::vector<LayoutRule>& LayoutRules() {
  static const std::vector<LayoutRule> rules = BuildRules();
  return rules;
}

const FooterGrammar* FooterGrammarOf(std::string_view language) { return GrammarOf(language); }

std::vector<std::string> CheckLayout(std::span<const Picture> pictures, std::string_view language) {
  const FooterGrammar* grammar = FooterGrammarOf(language);
  if (grammar == nullptr) return {"no footer grammar for the language " + std::string(language)};
  std::vector<std::string> problems;
  auto report = [&](int entry, const std::string& what) {
    problems.push_back("entry " + std::to_string(entry) + ": " + what);
  };
  // The library alone leaves the rules of the project's own pictures out.
  auto present = [&](int entry) {
    return entry >= 0 && static_cast<size_t>(entry) < pictures.size();
  };
  auto holds_screen = [&](const ScreenLayout& screen) {
    if (!present(screen.entry)) return false;
    for (int e : screen.under)
      if (!present(e)) return false;
    return true;
  };

  for (const Picture& p : pictures) {
    const bool own = p.entry >= kEntryCount;
    if ((!own && p.width * p.height != EntryCells(p.entry)) || p.width < 1 || p.left < 1 ||
        p.top < 1 || p.left + p.width - 1 > 80 || p.top + p.height - 1 > 25)
      report(p.entry, "the header does not give a rectangle of its cells on the screen");
    if (EntryNeedsSaveFlag(p.entry) && p.save == 0)
      report(p.entry, "shown with Show/Hide/Toggle but its save flag is 0");
    for (size_t k = 1; k < p.cells.size(); k += 2)
      if (p.cells[k] & 0x80) {
        report(p.entry, "a cell blinks (attribute with the high bit)");
        break;
      }
  }
  for (int e : console::kFullScreens) {
    const Picture& p = pictures[static_cast<size_t>(e)];
    if (p.width != 80 || p.height != 25 || p.left != 1 || p.top != 1)
      report(e, "a full screen must be 80x25 at column 1, row 1");
  }

  std::map<std::pair<int, int>, int> group_attr;
  for (const LayoutRule& rule : LayoutRules()) {
    if (!present(rule.entry)) continue;
    const Picture& p = pictures[static_cast<size_t>(rule.entry)];
    const Span& s = rule.span;
    bool any_text = false;
    int held = 0;
    for (int col = s.first; col <= s.last; ++col) {
      const bool in = p.Holds(col, s.row);
      held += in ? 1 : 0;
      switch (rule.kind) {
        case RuleKind::Cover:
          if (!in) {
            report(rule.entry, Cell(col, s.row) + " lies outside the picture: " + rule.why);
            col = s.last;
          }
          break;
        case RuleKind::Avoid:
          if (in) {
            report(rule.entry, Cell(col, s.row) + " must stay outside the picture: " + rule.why);
            col = s.last;
          }
          break;
        case RuleKind::Blank:
          if (in && p.Char(col, s.row) != ' ') {
            report(rule.entry, Cell(col, s.row) + " must be blank: " + rule.why);
            col = s.last;
          }
          break;
        case RuleKind::Attr:
          if (in && p.Attr(col, s.row) != rule.attr) {
            char buf[80];
            std::snprintf(buf, sizeof buf, " has colour %02X, not %02X: ", p.Attr(col, s.row),
                          rule.attr);
            report(rule.entry, Cell(col, s.row) + buf + rule.why);
            col = s.last;
          }
          break;
        case RuleKind::Uniform:
          if (in) {
            const auto key = std::make_pair(rule.entry, rule.attr);
            const auto found = group_attr.find(key);
            if (found == group_attr.end()) {
              group_attr[key] = p.Attr(col, s.row);
            } else if (found->second != p.Attr(col, s.row)) {
              report(rule.entry,
                     Cell(col, s.row) + " differs in colour from the rest: " + rule.why);
              col = s.last;
            }
          }
          break;
        case RuleKind::Label:
          if (in && p.Char(col, s.row) != ' ') any_text = true;
          break;
        case RuleKind::Whole:
          break;
      }
    }
    if (rule.kind == RuleKind::Label && !any_text)
      report(rule.entry, "row " + std::to_string(s.row) + ": " + rule.why);
    if (rule.kind == RuleKind::Whole && held != 0 && held != s.last - s.first + 1)
      report(rule.entry, "holds only part of row " + std::to_string(s.row) + ", columns " +
                             std::to_string(s.first) + "-" + std::to_string(s.last) + ": " +
                             rule.why);
  }

  // A label running into the first cell the program writes reads as one
  // word with what is written there ("the topic fileVALMOR.SCR").
  for (const LayoutRule& rule : LayoutRules()) {
    if (rule.kind != RuleKind::Blank || !present(rule.entry)) continue;
    const Picture& p = pictures[static_cast<size_t>(rule.entry)];
    const int col = rule.span.first - 1;
    if (!p.Holds(col, rule.span.row)) continue;
    const uint8_t c = p.Char(col, rule.span.row);
    if (c != ' ' && !IsFrame(c))
      report(rule.entry,
             Cell(col, rule.span.row) + " must be blank or a frame, right before " + rule.why);
  }

  for (const ShownOver& group : PicturesShownOver())
    for (int e : group.over)
      if (present(group.base) && present(e))
        CheckBorderContinued(pictures[static_cast<size_t>(group.base)],
                             pictures[static_cast<size_t>(e)], report);

  for (const ScreenLayout* screen : console::kScreenLayouts) {
    if (!holds_screen(*screen)) continue;
    std::vector<int> stacked(screen->under.begin(), screen->under.end());
    stacked.push_back(screen->entry);
    const Composite under = Under(pictures, stacked);
    for (const console::Window& w : WindowsOver(*screen)) {
      if (!present(w.entry)) continue;
      const Picture& window = pictures[static_cast<size_t>(w.entry)];
      if (!w.gone_before_fields) CheckFieldsBeside(pictures, stacked, window, report);
      // Every window hides each word of the screen under it whole or not at
      // all.
      CheckWordsBeside(under, window, report);
      CheckLinesJoin(under, window, report);
      CheckFloatingShadow(under, window, report);
      CheckFooter(window, *grammar, report);
      CheckMargins(window, report);
      CheckDoubledWalls(under, window, report);
      CheckShadow(under, window, report);
    }
  }
  CheckHelpSeries(pictures, report);

  for (const ScreenLayout* screen : console::kScreenLayouts) {
    if (!holds_screen(*screen)) continue;
    const Picture& frame = pictures[static_cast<size_t>(screen->entry)];
    // Painted over another picture and taken down with its restore, so both
    // need one rectangle.
    if (screen->painted_on != console::kNoEntry) {
      const Picture& base = pictures[static_cast<size_t>(screen->painted_on)];
      if (frame.left != base.left || frame.top != base.top)
        report(screen->entry,
               "must lie exactly on entry " + std::to_string(base.entry) + "'s rectangle");
    }

    // Buttons: inside the frame, each over its own plain copy, apart.
    const auto& buttons = screen->buttons;
    for (int b : buttons) {
      const Picture& p = pictures[static_cast<size_t>(b)];
      if (p.left < frame.left || p.top < frame.top || p.left + p.width > frame.left + frame.width ||
          p.top + p.height > frame.top + frame.height) {
        report(b, "a button must lie inside entry " + std::to_string(frame.entry) +
                      ": only the frame's restore removes it");
        continue;
      }
      for (int row = p.top; row < p.top + p.height; ++row)
        for (int col = p.left; col < p.left + p.width; ++col)
          if (p.Char(col, row) != frame.Char(col, row)) {
            report(b, Cell(col, row) + " differs from the button's plain copy in entry " +
                          std::to_string(frame.entry));
            row = 99;
            break;
          }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j)
        if (Overlap(pictures[static_cast<size_t>(buttons[i])],
                    pictures[static_cast<size_t>(buttons[j])]))
          report(buttons[i], "overlaps the button of entry " + std::to_string(buttons[j]));

    // The general help goes up right beside each row's help.
    if (screen->general_help != console::kNoEntry)
      for (int h : screen->help)
        if (h != console::kNoEntry && Overlap(pictures[static_cast<size_t>(screen->general_help)],
                                              pictures[static_cast<size_t>(h)]))
          report(h, "covers entry " + std::to_string(screen->general_help) +
                        ", shown together with it");

    // Milestone notes keep the year and the figures above them readable.
    for (int n : screen->notes)
      if (n != console::kNoEntry && pictures[static_cast<size_t>(n)].top < screen->notes_from_row)
        report(n, "a milestone note must keep rows 1-" +
                      std::to_string(screen->notes_from_row - 1) + " of the results visible");
  }
  return problems;
}

}  // namespace screen_tools
