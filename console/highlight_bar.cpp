#include "console/highlight_bar.h"

#include "console/input.h"
#include "console/text_screen.h"

namespace console {

namespace {
constexpr int16_t kMouseColumn = 40;

int16_t RowOf(const HighlightBar& bar, int16_t index) {
  return bar.rows[static_cast<std::size_t>(index)];
}
}  // namespace

void Highlight(const HighlightBar& bar, int16_t index) {
  PaintAttr(bar.selected, bar.width, RowOf(bar, index), bar.column);
}

void Unhighlight(const HighlightBar& bar, int16_t index) {
  PaintAttr(bar.unselected, bar.width, RowOf(bar, index), bar.column);
}

void MoveBar(const HighlightBar& bar, int16_t& index, int16_t to) {
  Unhighlight(bar, index);
  index = to;
  Highlight(bar, index);
}

void ParkMouse(const HighlightBar& bar, int16_t index) { ParkMouseOn(RowOf(bar, index)); }

void ParkMouseOn(int16_t row) { MouseMoveTo(kMouseColumn, row); }

}  // namespace console
