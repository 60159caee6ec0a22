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
#include "console/screen_layouts.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "model/projection.h"
#include "platform/words.h"

namespace screens {

namespace {

// The chart covers the year results frame exactly: columns 8 to 72, all
// 25 rows. Its frame, key line, hints, titles, help and notes are the
// project's own pictures; what depends on the projection (the labels, the
// axes, the bars, the marked year and its figure) is drawn here, in the
// cells the layout record keeps free for it.
constexpr int16_t kLeft = 8;
constexpr int16_t kRight = 72;
constexpr int16_t kTopChartRow = console::kChartTopRow;
constexpr int16_t kAxisRow = console::kChartAxisRow;
constexpr int16_t kChartRows = kAxisRow - kTopChartRow;  // rows 4 to 19
constexpr int16_t kLevels = 2 * kChartRows;              // bars grow by half a row
constexpr int16_t kYearLabelRow = console::kChartYearLabels.row;
constexpr int16_t kValueLabelColumn = console::kChartValueLabels.first;
constexpr int16_t kValueLabelWidth = console::kChartValueLabels.Width();
constexpr int16_t kAxisColumn = console::kChartValueAxisColumn;
constexpr int16_t kFirstBarColumn = console::kChartBars.first;  // two years a cell: 51 cells
// Labels two rows apart at least.
constexpr int kMaxValueLabels = kChartRows / 2 + 1;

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
constexpr uint8_t kDiamond = 0x04;
constexpr uint8_t kUpTriangle = 0x1E;

// The results screen's colours: light cyan, light grey, white and yellow
// on blue.
constexpr uint8_t kFrame = 0x1B;
constexpr uint8_t kPlain = 0x17;
constexpr uint8_t kBright = 0x1F;
constexpr uint8_t kHeading = 0x1E;
constexpr uint8_t kMilestone = 0x1D;
constexpr uint8_t kMarker = 0x1E;
// Colours of the quarters of a bar cell; a background takes only 0 to 7.
constexpr uint8_t kEmpty = 0x1;     // blue
constexpr uint8_t kBar = 0x3;       // cyan
constexpr uint8_t kMarked = 0xE;    // yellow, the marked year from the axis to the top
constexpr uint8_t kReported = 0xC;  // light red

// F1 to F6, in this order; their titles are console::kChartTitles.
const std::array<const model::Series*, 6> kSeries = {
    &model::TotalNewInfections, &model::TotalInfected,  &model::TotalNewCases,
    &model::TotalDeaths,        &model::AnnualCareCost, &model::Population,
};
constexpr int16_t kNewCasesSeries = 2;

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

const model::Series& Values(const ScreenState& s) { return *kSeries[s.series]; }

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

void DrawTitle(const ScreenState& s, const charts::Scale& scale) {
  console::ShowScreen(console::kChartTitles[static_cast<std::size_t>(s.series)], console::Paint);
  console::ShowScreen(scale.logarithmic ? console::kChartScaleLog : console::kChartScaleLinear,
                      console::Paint);
}

// The round units in the edition's words, as the help names them.
charts::Units AxisUnits() {
  return {platform::Word("chart.thousand"), platform::Word("chart.million"),
          platform::Word("chart.billion"), platform::Word("chart.trillion")};
}

void DrawValueAxis(const charts::Scale& scale) {
  for (int16_t row = kTopChartRow; row < kAxisRow; ++row) Put(kAxisColumn, row, kVertical, kPlain);
  Put(kAxisColumn, kAxisRow, kCorner, kPlain);
  for (double value : scale.labels) {
    const int16_t level = BarHeight(value, scale);
    if (level < 0) continue;
    const int16_t row = RowOfLevel(level);
    const std::string text = scale.Label(value, AxisUnits());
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
    if (event >= 1 && event < console::kChartNotes.size())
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

void WriteFigure(double value, const console::CellRun& run) {
  console::PaintAttr(kBright, run.Width(), run.row, run.first);
  console::WriteNumber(value, run.first, run.row, run.Width());
}

void DrawFigures(const ScreenState& s) {
  const int16_t year = model::Year[s.marked];
  PutText(console::kChartMarkedYear.first, console::kChartMarkedYear.row, std::to_string(year),
          kHeading);
  WriteFigure(Values(s)[s.marked], console::kChartFigure);
  const uint8_t event = model::YearEvent[s.marked];
  // A damaged settings file can give figures no scale holds: say so
  // rather than show an empty chart as if it were the projection.
  const int undrawable = charts::CountUndrawable(Values(s));
  if (!charts::Drawable(Values(s)[s.marked], false)) {
    console::ShowScreen(console::kChartNoBar, console::Paint);
  } else if (ShowsReportedCases(s)) {
    console::ShowScreen(console::kChartReportedCases, console::Paint);
    WriteFigure(model::LoadReportedCases(year).InYear, console::kChartNoteFigure);
  } else if (event >= 1 && event < console::kChartNotes.size()) {
    console::ShowScreen(console::kChartNotes[event], console::Paint);
  } else if (undrawable > 0) {
    console::ShowScreen(console::kChartNoBars, console::Paint);
    WriteFigure(undrawable, console::kChartNoteFigure);
  }
}

void DrawChart(const ScreenState& s) {
  const charts::Scale scale = FitScale(s);
  console::ShowScreen(console::kChartFrame, console::Paint);
  DrawTitle(s, scale);
  DrawValueAxis(scale);
  DrawBars(s, scale);
  DrawYearAxis(s);
  DrawFigures(s);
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
  if (!console::OwnPicturesLoaded()) return false;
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
    if (s.help_open) console::ShowScreen(console::kChartHelp, console::Paint);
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
