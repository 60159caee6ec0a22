// The value scale of a chart, shared by the chart screen and valm-project's
// plots: which values can be drawn, linear or logarithmic, the value at the
// axis and at the top, the labelled values between, and their text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charts {

// The range a scale holds: every label then fits eight cells ("-2.75E99",
// "-2.75E-6"), far beyond what any settings of the form give (about 1E25).
// Larger values, and those no double holds, cannot be drawn; smaller ones
// count as zero.
inline constexpr double kLargestDrawn = 1e99;
inline constexpr double kSmallestDrawn = 1e-6;
// Axes that reach past a thousand trillions are labelled in powers of ten.
inline constexpr double kLargestInWords = 1e15;

// Finite and within kLargestDrawn of zero; on a logarithmic scale also
// kSmallestDrawn or more.
bool Drawable(double value, bool logarithmic);

// Logarithmic where the positive values span more than two powers of ten.
bool ChoosesLogarithmic(std::span<const double> values);

// The names of the round units on an axis, in the words of the edition.
struct Units {
  std::string_view thousand = "k";
  std::string_view million = "M";
  std::string_view billion = "B";
  std::string_view trillion = "T";
};

struct Scale {
  bool logarithmic = false;
  double low = 0;              // the value at the axis
  double high = 1;             // the value at the top
  bool powers_of_ten = false;  // labels "1E18"; else "1", "250k", "1.5M", "10B", "1T"
  std::vector<double> labels;  // the labelled values, from `low` to `high`

  // Where a value or a label stands between the axis (0) and the top (1);
  // NaN for a value the scale cannot place (not drawable, or under a
  // logarithmic axis).
  double Fraction(double value) const;
  // A labelled value's text in the notation of this axis.
  std::string Label(double value, const Units& units = {}) const;
};

// The scale that holds every drawable value, with at most `max_labels`
// labels (at least 3) at round values, the lowest at the axis and the
// highest at the top. A series with nothing to draw gets 0 to 1 (1 to 10
// on a logarithmic scale).
Scale FitScale(std::span<const double> values, bool logarithmic, int max_labels);

// How many of `values` a chart on this kind of scale cannot draw at all
// (not a number, infinite, beyond kLargestDrawn); zeros and negatives on a
// logarithmic scale are no fault and are not counted.
int CountUndrawable(std::span<const double> values);

}  // namespace charts
