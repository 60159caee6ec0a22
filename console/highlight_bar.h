// The highlight bar of a screen's list: a run of cells on each row of the
// list, painted in the selected colour on the chosen row and in the
// unselected one (the picture's own) elsewhere. Only attributes change.
// Each screen keeps its bar as a constant beside its row table.
#pragma once

#include <cstdint>
#include <span>

namespace console {

struct HighlightBar {
  std::span<const int16_t> rows;  // list index -> screen row
  int16_t column;                 // first cell of the run
  int16_t width;
  uint16_t selected;
  uint16_t unselected;
};

void Highlight(const HighlightBar& bar, int16_t index);
void Unhighlight(const HighlightBar& bar, int16_t index);
// Unhighlights index, then highlights to and makes it the index.
void MoveBar(const HighlightBar& bar, int16_t& index, int16_t to);
// Puts the mouse reference on the row of index (column 40), so that the
// next mouse step is counted from the highlighted row.
void ParkMouse(const HighlightBar& bar, int16_t index);
// The same for a row of its own (a row of buttons below a list).
void ParkMouseOn(int16_t row);

}  // namespace console
