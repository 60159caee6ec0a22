#include "screens/chart_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "charts/scale.h"
#include "console/input.h"
#include "console/number_fields.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"

namespace screens {

namespace {

// The chart covers the year results frame exactly: columns 8 to 72, all
// 25 rows. It is drawn here cell by cell, not taken from the screen
// library, because every cell of it depends on the projection.
constexpr int16_t kLeft = 8;
constexpr int16_t kRight = 72;
constexpr int16_t kTitleRow = 2;
constexpr int16_t kTopChartRow = 4;
constexpr int16_t kChartRows = 16;           // rows 4 to 19
constexpr int16_t kLevels = 2 * kChartRows;  // bars grow by half a row
constexpr int16_t kAxisRow = kTopChartRow + kChartRows;
constexpr int16_t kYearLabelRow = kAxisRow + 1;
constexpr int16_t kFigureRow = kYearLabelRow + 1;
constexpr int16_t kNoteRow = kFigureRow + 1;
constexpr int16_t kHintRow = 24;
// Value labels in columns 10 to 17, a blank column inside each wall; the
// last year's label ends at column 70, clear of the wall.
constexpr int16_t kValueLabelColumn = 10;
constexpr int16_t kValueLabelWidth = 8;
constexpr int16_t kAxisColumn = 18;
constexpr int16_t kFirstBarColumn = 19;  // two years a cell: 51 cells, columns 19 to 69
// Labels two rows apart at least.
constexpr int kMaxValueLabels = kChartRows / 2 + 1;
constexpr int16_t kNumberColumn = 55;  // figures end at column 68, as on the results screen
constexpr int16_t kNumberWidth = 14;

// Code page 437.
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kLeftHalf = 0xDD;
constexpr uint8_t kRightHalf = 0xDE;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kUpperHalf = 0xDF;
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kTickLeft = 0xB4;  // ┤
constexpr uint8_t kCorner = 0xC0;    // └
constexpr uint8_t kTickUp = 0xC1;    // ┴
constexpr uint8_t kDoubleHorizontal = 0xCD;
constexpr uint8_t kDoubleVertical = 0xBA;
constexpr uint8_t kTopLeft = 0xC9;
constexpr uint8_t kTopRight = 0xBB;
constexpr uint8_t kBottomLeft = 0xC8;
constexpr uint8_t kBottomRight = 0xBC;
constexpr uint8_t kTeeLeft = 0xC7;   // ╟
constexpr uint8_t kTeeRight = 0xB6;  // ╢
constexpr uint8_t kDiamond = 0x04;
constexpr uint8_t kUpTriangle = 0x1E;

// The results screen's colours: light cyan, light grey, white and yellow
// on blue; the help window as the explanation pop-ups, on light grey.
constexpr uint8_t kFrame = 0x1B;
constexpr uint8_t kPlain = 0x17;
constexpr uint8_t kBright = 0x1F;
constexpr uint8_t kHeading = 0x1E;
constexpr uint8_t kMilestone = 0x1D;
constexpr uint8_t kMarker = 0x1E;
constexpr uint8_t kHelpFrame = 0x71;
constexpr uint8_t kHelpText = 0x70;
constexpr uint8_t kHelpHighlight = 0x74;
// Colours of the quarters of a bar cell; a background takes only 0 to 7.
constexpr uint8_t kEmpty = 0x1;     // blue
constexpr uint8_t kBar = 0x3;       // cyan
constexpr uint8_t kMarked = 0xE;    // yellow, the marked year from the axis to the top
constexpr uint8_t kReported = 0xC;  // light red

struct ChartSeries {
  const char* name;
  const char* unit;
  const model::Series* values;
};
// F1 to F6, in this order.
const std::array<ChartSeries, 6> kSeries = {{
    {"New infections in the year", "people", &model::TotalNewInfections},
    {"People living with HIV", "people", &model::TotalInfected},
    {"New AIDS cases in the year", "people", &model::TotalNewCases},
    {"Deaths in the year", "people", &model::TotalDeaths},
    {"Cost of care in the year", "dollars", &model::AnnualCareCost},
    {"Population", "people", &model::Population},
}};
constexpr int16_t kNewCasesSeries = 2;

// YearEvent code -> what happens in that year.
constexpr std::array<const char*, 10> kMilestones = {
    "",
    "the population starts to fall",
    "deaths in the year pass 53,402",
    "deaths in the year pass 150,000",
    "deaths in the year pass 291,557",
    "deaths in the year pass 1,000,000",
    "deaths in the year pass 10,000,000",
    "the cost of care in the year passes 1,000,000M",
    "the cost of care in the year passes 10,000,000M",
    "the cost of care in the year passes 4,000,000M",
};

// The help window (?): what the chart shows, and what the model leaves out.
constexpr int16_t kHelpLeft = 10;
constexpr int16_t kHelpTop = 4;
constexpr int16_t kHelpWidth = 62;             // to column 71, beside the frame
constexpr std::size_t kFirstWarningLine = 12;  // the lines on treatment, in red
constexpr std::size_t kLastWarningLine = 15;
constexpr std::array<const char*, 18> kHelpLines = {
    "",
    " The bars are one series of the projection over all its",
    " 101 years, two years to a column. The marked year is",
    " yellow, and its figure is written below the chart.",
    " \x04 on the year axis marks a year in which the projection",
    " passes a milestone.",
    " On the logarithmic scale each labelled step is ten times",
    " the one below it, so an epidemic that doubles at a steady",
    " pace climbs in a straight line.",
    " With the new AIDS cases, red marks are the cases reported,",
    " as entered with F2 in the menu.",
    "",
    " The projection has no treatment: in it, everyone who is",
    " infected gets AIDS and dies of it. Since 1996 combined HIV",
    " medicine keeps people alive and stops the virus passing",
    " on, so from the late 1990s the real figures are far lower.",
    "",
    " Any key closes this window.",
};

struct ScreenState {
  int16_t series = 0;
  int16_t marked = 0;  // projection index of the marked year
  bool logarithmic = false;
  bool help_open = false;
  bool leave = false;
  bool chosen = false;  // left with Enter on the marked year
};

void Put(int16_t column, int16_t row, uint8_t character, uint8_t attribute) {
  uint8_t* cell = console::Cell(column, row);
  cell[0] = character;
  cell[1] = attribute;
}

// Text inside the frame; what would reach the frame's sides is left out.
void PutText(int16_t column, int16_t row, const std::string& text, uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int16_t at = static_cast<int16_t>(column + i);
    if (at > kLeft && at < kRight) Put(at, row, static_cast<uint8_t>(text[i]), attribute);
  }
}

const model::Series& Values(const ScreenState& s) { return *kSeries[s.series].values; }

// How many half rows of bar the value fills, 0 to kLevels; -1 for a value
// the scale cannot show.
int16_t BarHeight(double value, const charts::Scale& scale) {
  const double t = scale.Fraction(value);
  if (std::isnan(t)) return -1;
  return static_cast<int16_t>(std::clamp(std::lround(t * kLevels), 0L, long{kLevels}));
}

charts::Scale FitScale(const ScreenState& s) {
  return charts::FitScale(Values(s), s.logarithmic, kMaxValueLabels);
}

// The screen row that holds the top of a bar of `level` half rows.
int16_t RowOfLevel(int16_t level) {
  return static_cast<int16_t>(level == 0 ? kAxisRow : kAxisRow - 1 - (level - 1) / 2);
}

int16_t ColumnOfIndex(int index) { return static_cast<int16_t>(kFirstBarColumn + index / 2); }

// The chart's walls stand on the results frame's columns 8 and 72, where
// the main menu's lines meet them from outside: each wall cell joins the
// line outside it (if any) and the chart's own line inside it (if any), as
// the results frame does, so no stray corner shows.
uint8_t WallGlyph(bool left_wall, int16_t row) {
  const uint8_t outside = console::Cell(left_wall ? kLeft - 1 : kRight + 1, row)[0];
  const bool double_outside = outside == kDoubleHorizontal;
  const bool single_outside = outside == kHorizontal;
  if (row == 1) return double_outside ? 0xCB : (left_wall ? kTopLeft : kTopRight);         // ╦
  if (row == 25) return double_outside ? 0xCA : (left_wall ? kBottomLeft : kBottomRight);  // ╩
  if (row == 3) return single_outside ? 0xD7 : (left_wall ? kTeeLeft : kTeeRight);         // ╫
  if (single_outside) return left_wall ? kTeeRight : kTeeLeft;  // ╢ ╟
  if (double_outside) return left_wall ? 0xB9 : 0xCC;           // ╣ ╠
  return kDoubleVertical;
}

void DrawFrame() {
  for (int16_t row = 1; row <= 25; ++row) {
    Put(kLeft, row, WallGlyph(true, row), kFrame);
    Put(kRight, row, WallGlyph(false, row), kFrame);
    for (int16_t column = kLeft + 1; column < kRight; ++column) Put(column, row, ' ', kFrame);
  }
  for (int16_t column = kLeft + 1; column < kRight; ++column) {
    Put(column, 1, kDoubleHorizontal, kFrame);
    Put(column, 3, kHorizontal, kFrame);
    Put(column, 25, kDoubleHorizontal, kFrame);
  }
  const std::string bottom = " Enter: that year's results   Esc: back ";
  PutText(static_cast<int16_t>((kLeft + kRight + 1 - static_cast<int>(bottom.size())) / 2), 25,
          bottom, kFrame);
}

void DrawTitle(const ScreenState& s, const charts::Scale& scale) {
  const ChartSeries& series = kSeries[s.series];
  // Appended, not "F" + ...: GCC 12 at -O3 reports a false overlap for a
  // literal + std::string (-Wrestrict, GCC bug 105329).
  std::string key = "F";
  key += std::to_string(s.series + 1);
  PutText(kLeft + 2, kTitleRow, key, kHeading);
  PutText(kLeft + 5, kTitleRow, std::string(series.name) + ", " + series.unit, kBright);
  const std::string scale_text = scale.logarithmic ? "log scale" : "linear scale";
  PutText(static_cast<int16_t>(kRight - 1 - scale_text.size()), kTitleRow, scale_text, kPlain);
}

void DrawValueAxis(const charts::Scale& scale) {
  for (int16_t row = kTopChartRow; row < kAxisRow; ++row) Put(kAxisColumn, row, kVertical, kPlain);
  Put(kAxisColumn, kAxisRow, kCorner, kPlain);
  for (double value : scale.labels) {
    const int16_t level = BarHeight(value, scale);
    if (level < 0) continue;
    const int16_t row = RowOfLevel(level);
    const std::string text = scale.Label(value);
    PutText(static_cast<int16_t>(kValueLabelColumn + kValueLabelWidth - text.size()), row, text,
            kFrame);
    if (row != kAxisRow) Put(kAxisColumn, row, kTickLeft, kPlain);
  }
}

// Which colour of a cell's quarters shows when a glyph cannot show both.
int Priority(uint8_t colour) {
  switch (colour) {
    case kMarked:
      return 3;
    case kReported:
      return 2;
    case kBar:
      return 1;
    default:
      return 0;
  }
}

uint8_t Stronger(uint8_t a, uint8_t b) { return Priority(a) >= Priority(b) ? a : b; }

// A cell of two colours split by `glyph` (first colour left or on top)
// or `flipped` (the other way round): the bright colour in front, since
// a background takes only the colours 0 to 7.
void PutSplit(int16_t column, int16_t row, uint8_t first, uint8_t second, uint8_t glyph,
              uint8_t flipped) {
  if (first == second) {
    if (first < 8) {
      Put(column, row, ' ', static_cast<uint8_t>(first << 4));
    } else {
      Put(column, row, kFullBlock, static_cast<uint8_t>(kEmpty << 4 | first));
    }
    return;
  }
  if (first >= 8 && second >= 8) second &= 0x7;
  if (first >= 8 || second < 8) {
    Put(column, row, glyph, static_cast<uint8_t>(second << 4 | first));
  } else {
    Put(column, row, flipped, static_cast<uint8_t>(first << 4 | second));
  }
}

// One cell of the chart from the colours of its four quarters: split
// left and right (two years) or top and bottom (a bar ending half way up),
// whichever shows them; where neither does, the years keep apart and each
// half shows the stronger of its two quarters.
void PutQuarters(int16_t column, int16_t row, uint8_t top_left, uint8_t top_right,
                 uint8_t bottom_left, uint8_t bottom_right) {
  if (top_left == top_right && bottom_left == bottom_right && top_left != bottom_left) {
    PutSplit(column, row, bottom_left, top_left, kLowerHalf, kUpperHalf);
    return;
  }
  PutSplit(column, row, Stronger(top_left, bottom_left), Stronger(top_right, bottom_right),
           kLeftHalf, kRightHalf);
}

bool ShowsReportedCases(const ScreenState& s) { return s.series == kNewCasesSeries; }

void DrawBars(const ScreenState& s, const charts::Scale& scale) {
  // colours[index][level], the lowest half row first; the right half of
  // the last cell has no year.
  std::array<std::array<uint8_t, kLevels>, model::kSeriesLength + 1> colours{};
  for (auto& column : colours) column.fill(kEmpty);
  const model::Series& values = Values(s);
  for (int i = 0; i < model::kSeriesLength; ++i) {
    const int16_t height = BarHeight(values[i], scale);
    for (int16_t level = 0; level < kLevels; ++level) {
      if (i == s.marked) {
        colours[i][level] = kMarked;
      } else if (level < height) {
        colours[i][level] = kBar;
      }
    }
    if (ShowsReportedCases(s)) {
      const double reported = model::LoadReportedCases(model::Year[i]).InYear;
      const int16_t at = reported > 0 ? BarHeight(reported, scale) : -1;
      if (at >= 0) colours[i][std::max<int16_t>(at, 1) - 1] = kReported;
    }
  }
  for (int i = 0; i < model::kSeriesLength; i += 2) {
    for (int16_t r = 0; r < kChartRows; ++r) {
      PutQuarters(ColumnOfIndex(i), static_cast<int16_t>(kAxisRow - 1 - r), colours[i][2 * r + 1],
                  colours[i + 1][2 * r + 1], colours[i][2 * r], colours[i + 1][2 * r]);
    }
  }
}

void DrawYearAxis(const ScreenState& s) {
  for (int i = 0; i < model::kSeriesLength; i += 2)
    Put(ColumnOfIndex(i), kAxisRow, kHorizontal, kPlain);
  for (int i = 0; i < model::kSeriesLength; ++i) {
    if (model::Year[i] % 10 == 0) Put(ColumnOfIndex(i), kAxisRow, kTickUp, kPlain);
  }
  for (int i = 0; i < model::kSeriesLength; ++i) {
    const uint8_t event = model::YearEvent[i];
    if (event >= 1 && event < kMilestones.size())
      Put(ColumnOfIndex(i), kAxisRow, kDiamond, kMilestone);
  }
  Put(ColumnOfIndex(s.marked), kAxisRow, kUpTriangle, kMarker);

  // The first and the last year, then every decade with room beside them.
  std::array<bool, 81> taken{};
  auto label = [&](int index) {
    const int16_t start = static_cast<int16_t>(ColumnOfIndex(index) - 2);
    for (int16_t c = start; c < start + 5; ++c) {
      if (c >= 0 && c <= 80 && taken[static_cast<std::size_t>(c)]) return;
    }
    for (int16_t c = start; c < start + 4; ++c) taken[static_cast<std::size_t>(c)] = true;
    PutText(start, kYearLabelRow, std::to_string(model::Year[index]), kPlain);
  };
  label(0);
  label(model::kLastIndex);
  for (int i = 1; i < model::kLastIndex; ++i) {
    if (model::Year[i] % 10 == 0) label(i);
  }
}

void DrawFigures(const ScreenState& s) {
  const int16_t year = model::Year[s.marked];
  PutText(kLeft + 2, kFigureRow, std::to_string(year), kHeading);
  PutText(kLeft + 8, kFigureRow, kSeries[s.series].name, kFrame);
  console::PaintAttr(kBright, kNumberWidth, kFigureRow, kNumberColumn);
  console::WriteNumber(Values(s)[s.marked], kNumberColumn, kFigureRow, kNumberWidth);
  const uint8_t event = model::YearEvent[s.marked];
  // A damaged settings file can give figures no scale holds: say so
  // rather than show an empty chart as if it were the projection.
  const int undrawable = charts::CountUndrawable(Values(s));
  if (!charts::Drawable(Values(s)[s.marked], false)) {
    PutText(kLeft + 8, kNoteRow, "No bar: this figure is not a number or too large", kFrame);
  } else if (ShowsReportedCases(s)) {
    PutText(kLeft + 8, kNoteRow, "Cases reported in the year", kFrame);
    console::PaintAttr(kBright, kNumberWidth, kNoteRow, kNumberColumn);
    console::WriteNumber(model::LoadReportedCases(year).InYear, kNumberColumn, kNoteRow,
                         kNumberWidth);
  } else if (event >= 1 && event < kMilestones.size()) {
    Put(kLeft + 6, kNoteRow, kDiamond, kMilestone);
    PutText(kLeft + 8, kNoteRow,
            std::string("In ") + std::to_string(year) + " " + kMilestones[event], kFrame);
  } else if (undrawable > 0) {
    PutText(kLeft + 8, kNoteRow,
            "No bar for " + std::to_string(undrawable) + (undrawable == 1 ? " year" : " years") +
                ": not a number or too large",
            kFrame);
  }
}

void DrawHints() {
  // ←→ PgUp PgDn Home End year  ↑↓ F1-F6 series  L scale  ? help
  const std::string hints =
      "\x1B\x1A PgUp PgDn Home End year  \x18\x19 F1-F6 series  L scale  ? help";
  PutText(static_cast<int16_t>((kLeft + kRight + 1 - static_cast<int>(hints.size())) / 2), kHintRow,
          hints, kFrame);
}

void DrawChart(const ScreenState& s) {
  const charts::Scale scale = FitScale(s);
  DrawFrame();
  DrawTitle(s, scale);
  DrawValueAxis(scale);
  DrawBars(s, scale);
  DrawYearAxis(s);
  DrawFigures(s);
  DrawHints();
}

void DrawHelp() {
  const int16_t bottom = static_cast<int16_t>(kHelpTop + kHelpLines.size() + 1);
  const int16_t right = static_cast<int16_t>(kHelpLeft + kHelpWidth - 1);
  for (int16_t row = kHelpTop; row <= bottom; ++row)
    for (int16_t column = kHelpLeft; column <= right; ++column) Put(column, row, ' ', kHelpText);
  for (int16_t column = kHelpLeft + 1; column < right; ++column) {
    Put(column, kHelpTop, kDoubleHorizontal, kHelpFrame);
    Put(column, bottom, kDoubleHorizontal, kHelpFrame);
  }
  for (int16_t row = kHelpTop + 1; row < bottom; ++row) {
    Put(kHelpLeft, row, kDoubleVertical, kHelpFrame);
    Put(right, row, kDoubleVertical, kHelpFrame);
  }
  Put(kHelpLeft, kHelpTop, kTopLeft, kHelpFrame);
  Put(right, kHelpTop, kTopRight, kHelpFrame);
  Put(kHelpLeft, bottom, kBottomLeft, kHelpFrame);
  Put(right, bottom, kBottomRight, kHelpFrame);
  const std::string title = " THE CHART ";
  PutText(static_cast<int16_t>(kHelpLeft + (kHelpWidth - static_cast<int>(title.size())) / 2),
          kHelpTop, title, kHelpFrame);
  for (std::size_t k = 0; k < kHelpLines.size(); ++k) {
    const uint8_t colour =
        k >= kFirstWarningLine && k <= kLastWarningLine ? kHelpHighlight : kHelpText;
    PutText(kHelpLeft + 1, static_cast<int16_t>(kHelpTop + 1 + k), kHelpLines[k], colour);
  }
}

void ChooseSeries(ScreenState& s, int16_t series) {
  s.series = std::clamp<int16_t>(series, 0, static_cast<int16_t>(kSeries.size() - 1));
  s.logarithmic = charts::ChoosesLogarithmic(Values(s));
}

void MoveMark(ScreenState& s, int step) {
  s.marked = static_cast<int16_t>(std::clamp(s.marked + step, 0, int{model::kLastIndex}));
}

void Act(ScreenState& s, uint8_t code) {
  switch (code) {
    case console::kUp:
    case console::kMouseUp:
      ChooseSeries(s, static_cast<int16_t>(s.series - 1));
      break;
    case console::kDown:
    case console::kMouseDown:
      ChooseSeries(s, static_cast<int16_t>(s.series + 1));
      break;
    case console::kF1:
    case console::kF2:
    case console::kF3:
    case console::kF4:
    case console::kF5:
    case console::kF6:
      ChooseSeries(s, static_cast<int16_t>(code - console::kF1));
      break;
    case console::kLeft:
    case console::kMouseLeft:
      MoveMark(s, -1);
      break;
    case console::kRight:
    case console::kMouseRight:
      MoveMark(s, 1);
      break;
    case console::kPageUp:
      MoveMark(s, -10);
      break;
    case console::kPageDown:
      MoveMark(s, 10);
      break;
    case console::kHome:
      s.marked = 0;
      break;
    case console::kEnd:
      s.marked = model::kLastIndex;
      break;
    case 'L':
    case 'l':
      s.logarithmic = !s.logarithmic;
      break;
    case console::kHelp:
      s.help_open = true;
      break;
    case console::kEnter:
      s.chosen = true;
      s.leave = true;
      break;
    case console::kEsc:
      s.leave = true;
      break;
    default:
      break;
  }
}

}  // namespace

bool ChartScreen() {
  console::WholeScreen under{};
  console::SaveWholeScreen(under);
  ScreenState s;
  s.marked = static_cast<int16_t>(
      std::clamp(model::ResultYear - model::Year[0], 0, int{model::kLastIndex}));
  ChooseSeries(s, 0);
  DrawChart(s);
  while (!s.leave) {
    console::MouseMoveTo(40, 12);
    console::LastKey = console::ReadInput();
    if (s.help_open) {
      // The key that closes the help window does nothing else: an Escape
      // meant for the window must not close the chart too.
      s.help_open = false;
      DrawChart(s);
      continue;
    }
    Act(s, console::LastKey);
    if (s.leave) break;
    DrawChart(s);
    if (s.help_open) DrawHelp();
  }
  console::RestoreWholeScreen(under);
  if (!s.chosen) {
    console::LastKey = console::kEscapeTaken;
    return false;
  }
  model::ResultYear = model::Year[s.marked];
  return true;
}

}  // namespace screens
