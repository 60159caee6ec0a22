// The layout check of the screen library: every picture against the cells
// the program writes, paints and reads back while it is up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/screens/screen_source.h"

namespace screen_tools {

// A run of cells on one screen row, columns first to last.
struct Span {
  int row;
  int first;
  int last;
};

enum class RuleKind {
  Cover,    // the rectangle holds every cell of the span
  Avoid,    // the rectangle holds no cell of the span
  Blank,    // every cell of the span is a space (the program fills or reads it)
  Attr,     // every cell has exactly `attr` (a highlight bar's unselected colour)
  Uniform,  // every span of the group shares one attribute (a value or field)
  Label,    // some cell of the span shows a character (the bar's item text)
  Whole,    // the rectangle holds all of the span or none of it
};

struct LayoutRule {
  int entry;
  RuleKind kind;
  Span span;
  int attr;         // Attr: the colour; Uniform: the group number
  std::string why;  // what the program does there
};

// Every per-cell rule of the 97 pictures.
const std::vector<LayoutRule>& LayoutRules();

// Checks the pictures against the rules and the rules that join entries
// (headers, save flags, the buttons inside the results frame, the detail
// screen on the frame's rectangle, a blank or a frame before every written
// field, a window lying on the frame of the screen it is shown over carrying
// that frame on, ...). Returns one line per problem.
std::vector<std::string> CheckLayout(const std::array<Picture, kEntryCount>& pictures);

}  // namespace screen_tools
