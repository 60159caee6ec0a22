// Line charts of projection series against the years, as SVG or PNG, sized
// for a slide. Both formats draw the same picture: the chart is laid out
// once as a list of shapes, which each writer then renders.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace project {

enum class Scale { kAuto, kLinear, kLogarithmic };

struct PlotLine {
  std::string label;
  std::vector<int> years;
  std::vector<double> values;  // one per year
  int dash = 0;                // 0 solid, 1 dashed, 2 dotted
};

struct PlotMark {
  int year = 0;
  double value = 0;
};

struct Plot {
  std::string title;
  std::string unit;  // what the values count, shown above the value axis
  std::vector<PlotLine> lines;
  std::string marks_label;
  std::vector<PlotMark> marks;
  Scale scale = Scale::kAuto;
};

// Numbers as the program writes them, for the chart's description:
// thousands separators, values above one billion in millions
// ("1,377,000M"), fractions below one as decimals.
std::string AxisNumber(double value);

// What the chart leaves out because no scale holds it: each line's (and
// the marks') count of values that are not a number, infinite or too
// large; empty when everything is drawn.
std::string NotDrawn(const Plot& plot);

// Writes the chart to `path`: SVG or PNG by its extension, beside it first
// and then renamed into place (a link at `path` is replaced, not followed).
// False with `error` set, naming the reason, when the file cannot be
// written; the file that was there is then left whole.
bool WritePlot(const Plot& plot, const std::string& path, std::string& error);

// The SVG text of the chart, with the <title> and <desc> a screen reader
// reads out.
std::string PlotSvg(const Plot& plot);

// ---- the shapes both writers render ----------------------------------------

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
struct Point {
  double x = 0, y = 0;
};
enum class Anchor { kStart, kMiddle, kEnd };

struct Stroke {
  std::vector<Point> points;
  Rgb colour;
  double width = 1;
  int dash = 0;  // 0 solid, 1 dashed, 2 dotted
};
struct Label {
  Point at;  // the baseline
  std::string text;
  Anchor anchor = Anchor::kStart;
  int size = 16;  // pixels: 16 for labels, 28 for the title
  Rgb colour;
};
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
  Rgb fill;
  Rgb edge;
};
struct Dot {
  Point at;
  double radius = 0;
  Rgb fill;
  Rgb edge;
};

// One of the four kinds, in painting order with the others.
struct Shape {
  enum class Kind { kBox, kStroke, kDot, kLabel };
  Shape(Box b) : kind(Kind::kBox), box(std::move(b)) {}
  Shape(Stroke s) : kind(Kind::kStroke), stroke(std::move(s)) {}
  Shape(Dot d) : kind(Kind::kDot), dot(std::move(d)) {}
  Shape(Label l) : kind(Kind::kLabel), label(std::move(l)) {}
  Kind kind;
  Box box;
  Stroke stroke;
  Dot dot;
  Label label;
};

struct Drawing {
  int width = 0;
  int height = 0;
  std::string title;
  std::string description;
  std::vector<Shape> shapes;  // in painting order
};

Drawing LayOut(const Plot& plot);

// Renders the drawing as 8-bit RGB pixels and writes it as a PNG.
bool WritePng(const Drawing& drawing, const std::string& path, std::string& error);

}  // namespace project
