// The layout check of the screen library: every picture against the cells
// the program writes, paints and reads back while it is up.
#pragma once

#include <array>
#include <span>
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
  int attr;            // Attr: the colour; Uniform: the group number
  std::string why;     // what the program does there
  bool input = false;  // Uniform: a field the user types into, not a figure
};

// Every per-cell rule of the pictures, from the screens' layout records
// (console/screen_layouts.h).
const std::vector<LayoutRule>& LayoutRules();

// Series of help windows the user steps through on one screen, one for each
// row of it: they share one centre line, and windows of one width one left
// column, so that the window does not jump from one row to the next.
const std::vector<std::vector<int>>& HelpSeries();

// Checks the pictures against the rules and the rules that join entries
// (headers, save flags, the buttons inside the results frame, the detail
// screen on the frame's rectangle, a blank or a frame before every written
// field, a window lying on the frame of the screen it is shown over carrying
// that frame on, a window holding a field or a word of every screen under it
// whole or not at all, lines of the screen under a window joined at its edge
// rather than dangling or meeting its corners, walls doubled on both sides of
// a window or on none, a shadow on every floating box, a blank column inside
// walls and blank rows in tall windows, footers in one grammar, the help
// series on one line, ...). Returns one line per problem.
// `pictures` holds the library's entries in order, and may hold the
// project's own after them; the rules of pictures it does not hold are left.
// language: the edition whose footer grammar the pictures speak ("en", "es").
std::vector<std::string> CheckLayout(std::span<const Picture> pictures,
                                     std::string_view language = "en");

// The words a footer of the edition uses for a window that goes at the next
// input: the verb, and the phrases that may start such a footer.
struct FooterGrammar {
  const char* closes;
  std::vector<const char*> phrases;
};
// nullptr for a language the check does not know.
const FooterGrammar* FooterGrammarOf(std::string_view language);

}  // namespace screen_tools
