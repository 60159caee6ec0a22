// The text screen as text: its 25 rows in UTF-8, for the page's element
// that screen readers and the browser tests read, and the row that carries
// the selection bar. Pure, so that it is tested without a browser.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::web {

struct ScreenText {
  std::array<std::string, kRows> rows;  // trailing blanks dropped
  int highlighted_row = -1;             // 0-based; -1 when no bar is found
};

// A selection bar is a run of cells in one row whose colours no other row
// uses and whose background differs from the row beside it that holds the
// neighbouring item, as menus and lists draw it.
ScreenText ReadScreenText(const uint8_t* video);

// A print job in code page 437 as UTF-8 text, form feeds and line ends
// kept, other controls dropped.
std::string PrintJobText(const std::string& job);

}  // namespace platform::web
