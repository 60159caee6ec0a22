// The text screen as text: its 25 rows in UTF-8, for the page's element
// that screen readers and the browser tests read, the selection bar and
// the screen's title, for what the page announces. Pure, so that it is
// tested without a browser.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::web {

struct ScreenText {
  // Frame lines, blocks and shades are blanks (a screen reader would read
  // out every one of them); trailing blanks dropped.
  std::array<std::string, kRows> rows;
  int highlighted_row = -1;      // 0-based; -1 when no bar is found
  std::string highlighted_text;  // the bar's words, one blank between them
  std::string title;             // the front window's title, or the top heading, or ""
};

// A selection bar is a run of cells in one row (or a button of rows one
// above the other) in colours no same-sized run elsewhere has, with
// another item of the list beside it: a run over the same columns of
// another background on a row above or below (a blank row may lie
// between), or, for a row of buttons, one just left or right of it. A run
// set into a frame line (a window's title or footer) is none.
ScreenText ReadScreenText(const uint8_t* video);

// The text as the page is handed it: the rows, the bar's words and the
// title, each ending in a line feed.
std::string PageText(const ScreenText& text);

// A print job in code page 437 as UTF-8 text, form feeds and line ends
// kept, other controls dropped.
std::string PrintJobText(const std::string& job);

}  // namespace platform::web
