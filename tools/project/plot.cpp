#include "tools/project/plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>

#include "charts/scale.h"
#include "numbers/grouping.h"
#include "tools/project/chart_file.h"

namespace project {

namespace {

constexpr int kWidth = 1280;  // 16:9, the shape of a slide
constexpr int kHeight = 720;
constexpr double kPlotLeft = 140;
constexpr double kPlotRight = kWidth - 40;
constexpr double kPlotTop = 96;
constexpr double kPlotBottom = kHeight - 84;
constexpr int kLabelSize = 16;
constexpr int kTitleSize = 28;
// Labels 48 pixels apart at least.
constexpr int kMaxValueLabels = static_cast<int>((kPlotBottom - kPlotTop) / 48) + 1;
// The widest a label character is drawn in either format: 8 pixels in the
// PNG's console font, about 0.6 em in a browser's sans-serif.
constexpr double kCharWidth = 0.6 * kLabelSize;

constexpr Rgb kInk = {0x20, 0x20, 0x20};
constexpr Rgb kAxis = {0x50, 0x50, 0x50};
constexpr Rgb kGrid = {0xD8, 0xD8, 0xD8};
constexpr Rgb kMinorGrid = {0xEE, 0xEE, 0xEE};
constexpr Rgb kWhite = {0xFF, 0xFF, 0xFF};
constexpr Rgb kMarkFill = {0x10, 0x10, 0x10};
// Told apart by most readers with a colour vision deficiency too.
constexpr Rgb kPalette[] = {{0x00, 0x5A, 0xB5}, {0xDC, 0x32, 0x20}, {0x1A, 0x85, 0x3A},
                            {0xE6, 0x9F, 0x00}, {0x80, 0x3E, 0x9E}, {0x56, 0xB4, 0xE9},
                            {0x8C, 0x56, 0x1F}, {0xCC, 0x79, 0xA7}};

double MapY(double v, const charts::Scale& r) {
  return kPlotBottom - r.Fraction(v) * (kPlotBottom - kPlotTop);
}

double MapX(int year, int first, int last) {
  return kPlotLeft + (year - first) * (kPlotRight - kPlotLeft) / std::max(1, last - first);
}

std::vector<double> AllValues(const Plot& plot) {
  std::vector<double> all;
  for (const PlotLine& line : plot.lines)
    all.insert(all.end(), line.values.begin(), line.values.end());
  for (const PlotMark& mark : plot.marks) all.push_back(mark.value);
  return all;
}

charts::Scale ChooseScale(const Plot& plot) {
  const std::vector<double> all = AllValues(plot);
  const bool log = plot.scale == Scale::kLogarithmic ||
                   (plot.scale == Scale::kAuto && charts::ChoosesLogarithmic(all));
  return charts::FitScale(all, log, kMaxValueLabels);
}

Label Text(double x, double y, std::string text, Anchor anchor, int size = kLabelSize,
           Rgb colour = kInk) {
  return Label{{x, y}, std::move(text), anchor, size, colour};
}

Stroke Line(double x0, double y0, double x1, double y1, Rgb colour, double width = 1) {
  return Stroke{{{x0, y0}, {x1, y1}}, colour, width, 0};
}

void AddValueAxis(Drawing& d, const charts::Scale& r) {
  auto line = [&](double v, Rgb colour) {
    const double y = MapY(v, r);
    d.shapes.push_back(Line(kPlotLeft, y, kPlotRight, y, colour));
  };
  // Between powers of ten a few decades apart, the 2 to 9 times of each.
  if (r.logarithmic && r.labels.size() >= 2 && r.labels[1] / r.labels[0] < 11 &&
      r.labels.size() <= 7) {
    for (std::size_t k = 0; k + 1 < r.labels.size(); ++k) {
      for (int m = 2; m <= 9; ++m) line(m * r.labels[k], kMinorGrid);
    }
  }
  for (double v : r.labels) {
    const double y = MapY(v, r);
    line(v, kGrid);
    d.shapes.push_back(Line(kPlotLeft - 6, y, kPlotLeft, y, kAxis));
    d.shapes.push_back(Text(kPlotLeft - 10, y + 5, r.Label(v), Anchor::kEnd));
  }
}

void AddYearAxis(Drawing& d, int first, int last) {
  std::vector<int> labelled;
  for (int year = first; year <= last; ++year) {
    if (year % 10 == 0) labelled.push_back(year);
  }
  // The first and last year are always named; a decade label too near
  // one of them gives way.
  for (int end : {first, last}) {
    if (std::find(labelled.begin(), labelled.end(), end) != labelled.end()) continue;
    labelled.erase(std::remove_if(labelled.begin(), labelled.end(),
                                  [&](int y) { return std::abs(y - end) < 5; }),
                   labelled.end());
    labelled.push_back(end);
  }
  for (int year : labelled) {
    const double x = MapX(year, first, last);
    if (year % 10 == 0) d.shapes.push_back(Line(x, kPlotTop, x, kPlotBottom, kGrid));
    d.shapes.push_back(Line(x, kPlotBottom, x, kPlotBottom + 6, kAxis));
    d.shapes.push_back(Text(x, kPlotBottom + 26, std::to_string(year), Anchor::kMiddle));
  }
  d.shapes.push_back(Text((kPlotLeft + kPlotRight) / 2, kPlotBottom + 60, "Year", Anchor::kMiddle));
}

// The polyline of a series, broken where a value cannot be drawn (zero on
// a logarithmic scale, not a number, too large).
void AddSeries(Drawing& d, const PlotLine& line, Rgb colour, const charts::Scale& r, int first,
               int last) {
  Stroke piece{{}, colour, 3, line.dash};
  auto flush = [&] {
    if (piece.points.size() >= 2) d.shapes.push_back(piece);
    piece.points.clear();
  };
  for (std::size_t i = 0; i < line.values.size() && i < line.years.size(); ++i) {
    if (std::isnan(r.Fraction(line.values[i]))) {
      flush();
      continue;
    }
    piece.points.push_back({MapX(line.years[i], first, last), MapY(line.values[i], r)});
  }
  flush();
}

void AddLegend(Drawing& d, const Plot& plot) {
  std::size_t longest = plot.marks.empty() ? 0 : plot.marks_label.size();
  for (const PlotLine& line : plot.lines) longest = std::max(longest, line.label.size());
  const std::size_t rows = plot.lines.size() + (plot.marks.empty() ? 0 : 1);
  const double x = kPlotLeft + 16;
  const double y = kPlotTop + 12;
  const double row_height = 24;
  d.shapes.push_back(Box{x, y, 16 + 36 + 10 + static_cast<double>(longest) * kCharWidth + 12,
                         static_cast<double>(rows) * row_height + 12, kWhite, kGrid});
  double row_y = y + 6 + row_height / 2;
  for (std::size_t k = 0; k < plot.lines.size(); ++k) {
    Stroke sample = Line(x + 12, row_y, x + 48, row_y, kPalette[k % std::size(kPalette)], 3);
    sample.dash = plot.lines[k].dash;
    d.shapes.push_back(sample);
    d.shapes.push_back(Text(x + 58, row_y + 5, plot.lines[k].label, Anchor::kStart));
    row_y += row_height;
  }
  if (!plot.marks.empty()) {
    d.shapes.push_back(Dot{{x + 30, row_y}, 5, kMarkFill, kWhite});
    d.shapes.push_back(Text(x + 58, row_y + 5, plot.marks_label, Anchor::kStart));
  }
}

std::string Describe(const Plot& plot, const charts::Scale& r, int first, int last) {
  std::string text = "Line chart: " + plot.title + ". The years " + std::to_string(first) + " to " +
                     std::to_string(last) + " across, " +
                     (plot.unit.empty() ? std::string("the values") : plot.unit) + " up on a " +
                     (r.logarithmic ? "logarithmic" : "linear") + " scale.";
  for (const PlotLine& line : plot.lines) {
    if (line.values.empty()) continue;
    // The highest value drawn: NaN compares with nothing.
    const auto top =
        std::max_element(line.values.begin(), line.values.end(), [](double a, double b) {
          return !charts::Drawable(b, false) ? false : !charts::Drawable(a, false) || a < b;
        });
    const std::size_t at = static_cast<std::size_t>(top - line.values.begin());
    text += " " + line.label + ": " + AxisNumber(line.values.front()) + " in " +
            std::to_string(line.years.front()) + ", highest " + AxisNumber(*top) + " in " +
            std::to_string(line.years[at]) + ", " + AxisNumber(line.values.back()) + " in " +
            std::to_string(line.years.back()) + ".";
  }
  if (!plot.marks.empty()) {
    text += " " + plot.marks_label + " shown as dots for " + std::to_string(plot.marks.size()) +
            " years from " + std::to_string(plot.marks.front().year) + " to " +
            std::to_string(plot.marks.back().year) + ".";
  }
  return text;
}

// The length of the well-formed UTF-8 character at text[at], or 0: no
// overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Text as XML character data: the markup characters escaped, each byte that
// is not part of well-formed UTF-8 shown as U+FFFD, and the control
// characters XML 1.0 does not allow left out.
std::string Escaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = Utf8Length(text, i);
      out += length == 0 ? std::string("\xEF\xBF\xBD") : text.substr(i, length);
      i += length == 0 ? 1 : length;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (byte >= 0x20 || c == '\t') out += c;
    }
    ++i;
  }
  return out;
}

std::string Colour(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

const char* Dashes(int dash) {
  return dash == 1 ? " stroke-dasharray=\"12 8\"" : dash == 2 ? " stroke-dasharray=\"2 7\"" : "";
}

bool EndsWith(std::string path, const std::string& ending) {
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path.size() >= ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::string AxisNumber(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "not a number" : "infinite";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e18) {
    // Past what the millions can count in whole numbers: "2.88E299".
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    std::string out = text;
    const std::size_t e = out.find("e+");
    return e == std::string::npos ? out : out.substr(0, e) + "E" + out.substr(e + 2);
  }
  if (magnitude > 0 && magnitude < 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  const bool millions = magnitude > 1e9;
  const long long whole = std::llround(millions ? magnitude / 1e6 : magnitude);
  const std::string out = numbers::GroupThousands(std::to_string(whole));
  return (value < 0 && whole != 0 ? "-" : "") + out + (millions ? "M" : "");
}

Drawing LayOut(const Plot& plot) {
  Drawing d;
  d.width = kWidth;
  d.height = kHeight;
  d.title = plot.title;
  int first = std::numeric_limits<int>::max();
  int last = std::numeric_limits<int>::min();
  for (const PlotLine& line : plot.lines) {
    if (line.years.empty()) continue;
    first = std::min(first, line.years.front());
    last = std::max(last, line.years.back());
  }
  if (first > last) first = last = 0;
  Plot shown = plot;
  std::erase_if(shown.marks, [&](const PlotMark& m) { return m.year < first || m.year > last; });
  const charts::Scale r = ChooseScale(shown);
  d.description = Describe(shown, r, first, last);
  const std::string not_drawn = NotDrawn(shown);
  if (!not_drawn.empty()) d.description += " Not drawn: " + not_drawn + ".";

  d.shapes.push_back(Box{0, 0, kWidth, kHeight, kWhite, kWhite});
  d.shapes.push_back(Text(kWidth / 2.0, 52, plot.title, Anchor::kMiddle, kTitleSize));
  std::string caption = plot.unit;
  if (r.logarithmic) caption += caption.empty() ? "logarithmic scale" : ", logarithmic scale";
  d.shapes.push_back(Text(kPlotLeft, kPlotTop - 14, caption, Anchor::kStart, kLabelSize, kAxis));
  AddValueAxis(d, r);
  AddYearAxis(d, first, last);
  d.shapes.push_back(Line(kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom, kAxis, 1.5));
  d.shapes.push_back(Line(kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, kAxis, 1.5));
  for (std::size_t k = 0; k < plot.lines.size(); ++k) {
    AddSeries(d, plot.lines[k], kPalette[k % std::size(kPalette)], r, first, last);
  }
  for (const PlotMark& mark : shown.marks) {
    if (std::isnan(r.Fraction(mark.value))) continue;
    d.shapes.push_back(
        Dot{{MapX(mark.year, first, last), MapY(mark.value, r)}, 5, kMarkFill, kWhite});
  }
  AddLegend(d, shown);
  if (!not_drawn.empty()) {
    d.shapes.push_back(Text(kPlotRight, kPlotBottom + 60, "Not drawn: " + not_drawn, Anchor::kEnd,
                            kLabelSize, kAxis));
  }
  return d;
}

std::string NotDrawn(const Plot& plot) {
  std::string text;
  auto add = [&](const std::string& label, int count) {
    if (count == 0) return;
    if (!text.empty()) text += "; ";
    text += label + ", " + std::to_string(count) + (count == 1 ? " value" : " values");
  };
  for (const PlotLine& line : plot.lines) add(line.label, charts::CountUndrawable(line.values));
  std::vector<double> marks;
  for (const PlotMark& mark : plot.marks) marks.push_back(mark.value);
  add(plot.marks_label, charts::CountUndrawable(marks));
  if (!text.empty()) text += " (not a number, or too large)";
  return text;
}

std::string PlotSvg(const Plot& plot) {
  const Drawing d = LayOut(plot);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(d.width) +
         "\" height=\"" + std::to_string(d.height) + "\" viewBox=\"0 0 " + std::to_string(d.width) +
         " " + std::to_string(d.height) +
         "\" role=\"img\" aria-labelledby=\"chart-title chart-desc\""
         " font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
  svg += "<title id=\"chart-title\">" + Escaped(d.title) + "</title>\n";
  svg += "<desc id=\"chart-desc\">" + Escaped(d.description) + "</desc>\n";
  for (const Shape& shape : d.shapes) {
    if (shape.kind == Shape::Kind::kBox) {
      const Box* b = &shape.box;
      svg += "<rect x=\"" + Number(b->x) + "\" y=\"" + Number(b->y) + "\" width=\"" +
             Number(b->width) + "\" height=\"" + Number(b->height) + "\" fill=\"" +
             Colour(b->fill) + "\" stroke=\"" + Colour(b->edge) + "\"/>\n";
    } else if (shape.kind == Shape::Kind::kStroke) {
      const Stroke* s = &shape.stroke;
      std::string points;
      for (const Point& p : s->points) {
        // Appended piece by piece: GCC 12 at -O3 reports a false overlap for
        // a literal + std::string (-Wrestrict, GCC bug 105329).
        if (!points.empty()) points += ' ';
        points += Number(p.x);
        points += ',';
        points += Number(p.y);
      }
      svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + Colour(s->colour) +
             "\" stroke-width=\"" + Number(s->width) + "\" stroke-linejoin=\"round\"" +
             Dashes(s->dash) + "/>\n";
    } else if (shape.kind == Shape::Kind::kDot) {
      const Dot* c = &shape.dot;
      svg += "<circle cx=\"" + Number(c->at.x) + "\" cy=\"" + Number(c->at.y) + "\" r=\"" +
             Number(c->radius) + "\" fill=\"" + Colour(c->fill) + "\" stroke=\"" + Colour(c->edge) +
             "\"/>\n";
    } else {
      const Label* l = &shape.label;
      const char* anchor = l->anchor == Anchor::kStart    ? "start"
                           : l->anchor == Anchor::kMiddle ? "middle"
                                                          : "end";
      svg += "<text x=\"" + Number(l->at.x) + "\" y=\"" + Number(l->at.y) + "\" font-size=\"" +
             std::to_string(l->size) + "\" text-anchor=\"" + anchor + "\" fill=\"" +
             Colour(l->colour) + "\">" + Escaped(l->text) + "</text>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

bool WritePlot(const Plot& plot, const std::string& path, std::string& error) {
  if (EndsWith(path, ".png")) return WritePng(LayOut(plot), path, error);
  const std::string svg = PlotSvg(plot);
  ChartFile file;
  if (!file.Open(path, error)) return false;
  if (std::fwrite(svg.data(), 1, svg.size(), file.Stream()) != svg.size()) file.Failed(errno);
  return file.Commit(error);
}

}  // namespace project
