#include "tools/screens/screen_layout.h"

#include <cstdio>
#include <functional>
#include <map>

#include "console/screen_entries.h"

namespace screen_tools {

namespace {

void Add(std::vector<LayoutRule>& rules, int entry, RuleKind kind, const std::vector<Span>& spans,
         int attr, const std::string& why) {
  for (const Span& s : spans) rules.push_back({entry, kind, s, attr, why});
}

std::vector<Span> Rows(const std::vector<int>& rows, int first, int last) {
  std::vector<Span> spans;
  for (int r : rows) spans.push_back({r, first, last});
  return spans;
}

std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A highlight bar: covered, unselected colour on every cell, an item text.
void Bar(std::vector<LayoutRule>& rules, int entry, const std::vector<int>& rows, int first,
         int last, int unselected) {
  const auto spans = Rows(rows, first, last);
  Add(rules, entry, RuleKind::Cover, spans, 0, "highlight bar");
  Add(rules, entry, RuleKind::Attr, spans, unselected,
      "highlight bar: only attributes are repainted, so the picture holds the unselected colour");
  Add(rules, entry, RuleKind::Label, spans, 0, "highlight bar without an item text");
}

int next_group = 1;

// A value or field the program writes or reads back: covered, blank, one
// colour (the first cell's colour is what the text takes).
void Field(std::vector<LayoutRule>& rules, int entry, const std::vector<Span>& spans,
           const std::string& why, bool one_group = false) {
  Add(rules, entry, RuleKind::Cover, spans, 0, why);
  Add(rules, entry, RuleKind::Blank, spans, 0, why);
  for (const Span& s : spans) {
    rules.push_back({entry, RuleKind::Uniform, s, next_group, why});
    if (!one_group) ++next_group;
  }
  if (one_group) ++next_group;
}

const std::vector<int> kScenarioBarRows = Join(Range(7, 16), Range(18, 24));
const std::vector<int> kScenarioValueRows = Join(Range(7, 16), {19, 21});
const std::vector<int> kResultBarRows = {6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20};
const std::vector<int> kDetailRows = {6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 20, 21, 22, 24};

std::vector<Span> ResultValues() {
  auto v = Rows({6, 7, 9, 10, 11, 12, 13, 14, 16, 18}, 58, 68);
  v.insert(v.begin(), {{2, 50, 53}, {2, 58, 61}, {3, 51, 54}});
  v.push_back({17, 55, 68});
  v.push_back({19, 51, 68});
  v.push_back({20, 51, 68});
  return v;
}

std::vector<Span> ResultTable() {
  auto v = Rows(kResultBarRows, 9, 49);
  const auto values = ResultValues();
  v.insert(v.end(), values.begin(), values.end());
  return v;
}

std::vector<Span> EntryFields() {
  auto v = Rows({14, 16, 18}, 47, 50);
  const auto numbers = Rows({14, 16, 18}, 54, 66);
  v.insert(v.end(), numbers.begin(), numbers.end());
  return v;
}

std::vector<Span> CalculatorTable() {
  auto v = Rows(Range(9, 18), 5, 8);
  for (const auto& s : Rows(Range(9, 18), 16, 19)) v.push_back(s);
  for (const auto& s : Rows(Range(9, 18), 24, 37)) v.push_back(s);
  return v;
}

std::vector<LayoutRule> BuildRules() {
  std::vector<LayoutRule> r;
  next_group = 1;

  // Scenario screen: bar, value column, input field.
  Bar(r, console::kScenarioScreen, kScenarioBarRows, 19, 55, 0x4B);
  Add(r, console::kScenarioScreen, RuleKind::Cover, Rows(kScenarioValueRows, 57, 80), 0,
      "value column and input field (the cursor rests at column 80 when the field is full)");
  Add(r, console::kScenarioScreen, RuleKind::Blank, Rows(kScenarioValueRows, 57, 79), 0,
      "values are written from columns 57, 58 or 61; the input field is read back");
  for (int row : kScenarioValueRows) {
    Field(r, console::kScenarioScreen, {{row, 57, 66}},
          "value written from column 57, 58 or 61 takes one colour");
    Field(r, console::kScenarioScreen, {{row, 70, 79}}, "input field");
  }

  // Year results frame.
  Bar(r, console::kYearResultsScreen, kResultBarRows, 9, 49, 0x1B);
  Field(r, console::kYearResultsScreen, ResultValues(), "figure written by the year summary");
  Field(r, console::kYearResultsScreen, {{23, 36, 39}}, "year field, read back on Enter");

  // Year detail screen.
  Bar(r, console::kYearDetailScreen, kDetailRows, 9, 49, 0x1B);
  Field(r, console::kYearDetailScreen, {{2, 53, 56}}, "year of the detail screen");
  Field(r, console::kYearDetailScreen, Rows(kDetailRows, 58, 68),
        "figure written by the group detail");

  // Buttons of the results frame: off every figure and bar cell.
  for (int b : {console::kButtonPreviousYear, console::kButtonNextYear, console::kButtonLeave,
                console::kButtonTypeAYear, console::kButtonYearDetail})
    Add(r, b, RuleKind::Avoid, ResultTable(), 0,
        "a button left up over a figure or bar cell would leave stale cells");
  Add(r, console::kButtonTypeAYear, RuleKind::Whole, {{23, 36, 39}}, 0,
      "the year field is edited while entry 6 is up");

  // Case data screen and its help.
  Bar(r, console::kCaseDataScreen, {14, 16, 18, 20}, 15, 43, 0x5B);
  Field(r, console::kCaseDataScreen, EntryFields(),
        "year or number field, blanked, typed into and read back");
  Add(r, console::kHelpCaseDataScreen, RuleKind::Avoid, EntryFields(), 0,
      "the help is toggled over the fields; its restore would bring back old digits");

  // Intervention grid.
  {
    const auto rows = Join(Join(Range(8, 12), Range(14, 18)), Range(20, 24));
    for (int row : rows) {
      Field(r, console::kInterventionScreen, {{row, 34, 37}}, "grid cell: first year");
      Field(r, console::kInterventionScreen, {{row, 47, 51}}, "grid cell: factor");
      Field(r, console::kInterventionScreen, {{row, 60, 63}}, "grid cell: last year");
    }
  }

  // Installer: every status text lands in one block in one colour.
  Field(r, console::kInstaller, Rows(Range(11, 18), 44, 79), "installer status texts", true);

  // Information reader.
  Field(r, console::kTopicFileMissing, {{2, 46, 55}}, "name of the missing topic file");
  Field(r, console::kReaderColour, {{21, 26, 28}}, "current page colour");
  Field(r, console::kReaderColour, {{21, 51, 53}}, "new page colour, read back");
  Bar(r, console::kTopicMenu, Range(10, 20), 29, 61, 0x1E);

  // Main menu.
  Bar(r, console::kMainMenu, Range(10, 20), 29, 57, 0x1E);

  // Growth calculator.
  Field(r, console::kGrowthCalculator, {{13, 44, 47}}, "year field");
  for (int row : Range(9, 18)) {
    Field(r, console::kGrowthCalculator, {{row, 5, 8}}, "year label of the table");
    Field(r, console::kGrowthCalculator, {{row, 16, 19}}, "number typed for the year");
    Field(r, console::kGrowthCalculator, {{row, 24, 37}}, "result of the year");
  }
  Add(r, console::kGrowthCalculatorFinalValue, RuleKind::Avoid, CalculatorTable(), 0,
      "the label would hide the table's results");
  Add(r, console::kGrowthCalculatorFinalValue, RuleKind::Avoid, {{13, 44, 47}}, 0,
      "the label would hide the typed year");
  Field(r, console::kGrowthCalculatorFinalValue, {{24, 15, 28}},
        "final value, written after the label");
  Add(r, console::kGrowthCalculatorYearPrompt, RuleKind::Avoid, {{13, 44, 47}}, 0,
      "the year typed under the instruction would vanish with it");
  return r;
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

// The pictures shown over a partial screen, whose frame stays in view
// around them. The full screens are left out: their frame is the edge of
// the screen, and a window reaching it stands in front of the whole screen.
struct ShownOver {
  int base;
  std::vector<int> over;
};

const std::vector<ShownOver>& PicturesShownOver() {
  static const std::vector<ShownOver> table = {
      {console::kScenarioScreen,
       Join(Range(console::kHelpHighRiskShare, console::kHelpScenarioNumber),
            {console::kHelpCareCost, console::kHelpSave, console::kHelpCaseRate,
             console::kSettingsSaveFailed})},
      {console::kYearResultsScreen,
       Join(Join({console::kButtonPreviousYear, console::kButtonNextYear, console::kButtonLeave,
                  console::kButtonTypeAYear, console::kButtonYearDetail,
                  console::kExplainReportedBefore, console::kNotePopulationFalls},
                 Range(console::kExplainReportedInYear, console::kExplainNewInfections)),
            Join(Range(console::kExplainInfectedAlive, console::kExplainTotalCost),
                 Range(console::kNoteDeaths53402, console::kNoteCost4e12)))},
      {console::kYearDetailScreen,
       Join(Range(console::kExplainHighRiskSize, console::kExplainExcluded),
            {console::kExplainHighRiskNewCases, console::kExplainGeneralNewCases})},
      {console::kInterventionScreen,
       {console::kHelpInterventionsHighRisk, console::kHelpInterventionsGeneral,
        console::kHelpInterventionsCases, console::kHelpInterventionGrid}},
      {console::kCaseDataScreen, {console::kHelpCaseDataScreen, console::kSettingsSaveFailed}},
      {console::kInstaller, {console::kCopyInsertDisk}},
      {console::kTopicMenu, {console::kTopicFileMissing}},
  };
  return table;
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
    for (int k = 0; k < count; ++k) {
      const int col = across ? over.left + k : (e.side == Side::Left ? base.left : right);
      const int row = across ? (e.side == Side::Top ? base.top : bottom) : over.top + k;
      const bool corner = (col == base.left || col == right) && (row == base.top || row == bottom);
      uint8_t want = corner ? base.Char(col, row) : line;
      const int want_attr = corner ? base.Attr(col, row) : line_attr;
      if (!corner && over.Holds(col + e.dcol, row + e.drow)) {
        const uint8_t inner = over.Char(col + e.dcol, row + e.drow);
        if (across ? IsVertical(inner) : IsHorizontal(inner)) want = Junction(e.side, line, inner);
      }
      if (over.Char(col, row) != want || over.Attr(col, row) != want_attr) {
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

}  // namespace

const std::vector<LayoutRule>& LayoutRules() {
  static const std::vector<LayoutRule> rules = BuildRules();
  return rules;
}

std::vector<std::string> CheckLayout(const std::array<Picture, kEntryCount>& pictures) {
  std::vector<std::string> problems;
  auto report = [&](int entry, const std::string& what) {
    problems.push_back("entry " + std::to_string(entry) + ": " + what);
  };

  for (const Picture& p : pictures) {
    if (p.width * p.height != EntryCells(p.entry) || p.left < 1 || p.top < 1 ||
        p.left + p.width - 1 > 80 || p.top + p.height - 1 > 25)
      report(p.entry, "the header does not give a rectangle of its cells on the screen");
    if (EntryNeedsSaveFlag(p.entry) && p.save == 0)
      report(p.entry, "shown with Show/Hide/Toggle but its save flag is 0");
    for (size_t k = 1; k < p.cells.size(); k += 2)
      if (p.cells[k] & 0x80) {
        report(p.entry, "a cell blinks (attribute with the high bit)");
        break;
      }
  }
  for (int e : {console::kLoadingScreen, console::kMainMenu, console::kGrowthCalculator,
                console::kHelpGrowthCalculatorPage, console::kNoticePage1, console::kNoticePage2}) {
    const Picture& p = pictures[static_cast<size_t>(e)];
    if (p.width != 80 || p.height != 25 || p.left != 1 || p.top != 1)
      report(e, "a full screen must be 80x25 at column 1, row 1");
  }

  std::map<std::pair<int, int>, int> group_attr;
  for (const LayoutRule& rule : LayoutRules()) {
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
    if (rule.kind != RuleKind::Blank) continue;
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
      CheckBorderContinued(pictures[static_cast<size_t>(group.base)],
                           pictures[static_cast<size_t>(e)], report);

  // The detail screen is painted over the results frame and taken down with
  // the frame's restore, so both need one rectangle.
  const Picture& frame = pictures[console::kYearResultsScreen];
  const Picture& detail = pictures[console::kYearDetailScreen];
  if (detail.left != frame.left || detail.top != frame.top)
    report(console::kYearDetailScreen, "must lie exactly on entry 2's rectangle");

  // Buttons: inside the frame, each over its own plain copy, apart.
  const int buttons[] = {console::kButtonPreviousYear, console::kButtonNextYear,
                         console::kButtonTypeAYear, console::kButtonYearDetail,
                         console::kButtonLeave};
  for (int b : buttons) {
    const Picture& p = pictures[static_cast<size_t>(b)];
    if (p.left < frame.left || p.top < frame.top || p.left + p.width > frame.left + frame.width ||
        p.top + p.height > frame.top + frame.height) {
      report(b, "a button must lie inside entry 2: only the frame's restore removes it");
      continue;
    }
    for (int row = p.top; row < p.top + p.height; ++row)
      for (int col = p.left; col < p.left + p.width; ++col)
        if (p.Char(col, row) != frame.Char(col, row)) {
          report(b, Cell(col, row) + " differs from the button's plain copy in entry 2");
          row = 99;
          break;
        }
  }
  for (size_t i = 0; i < std::size(buttons); ++i)
    for (size_t j = i + 1; j < std::size(buttons); ++j)
      if (Overlap(pictures[static_cast<size_t>(buttons[i])],
                  pictures[static_cast<size_t>(buttons[j])]))
        report(buttons[i], "overlaps the button of entry " + std::to_string(buttons[j]));

  // The group help goes up right after the grid's general help.
  for (int g : {console::kHelpInterventionsHighRisk, console::kHelpInterventionsGeneral,
                console::kHelpInterventionsCases})
    if (Overlap(pictures[console::kHelpInterventionGrid], pictures[static_cast<size_t>(g)]))
      report(g, "covers entry 71, shown together with it");

  // Milestone notes keep the year and the figures above row 20 readable.
  for (int n :
       {console::kNotePopulationFalls, console::kNoteDeaths53402, console::kNoteDeaths150000,
        console::kNoteDeaths291557, console::kNoteDeathsMillion, console::kNoteDeathsTenMillion,
        console::kNoteCost1e12, console::kNoteCost1e13, console::kNoteCost4e12})
    if (pictures[static_cast<size_t>(n)].top < 20)
      report(n, "a milestone note must keep rows 1-19 of the results visible");
  return problems;
}

}  // namespace screen_tools
