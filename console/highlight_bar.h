// The highlight bar of a screen's list: a run of cells on each row of the
// list, painted in the selected colour on the chosen row and in the
// unselected one (the picture's own) elsewhere. Only attributes change.
// Each screen keeps its bar as a constant beside its row table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace console {

struct HighlightBar {
  std::span<const int16_t> rows;  // list index -> screen row
  int16_t column;                 // first cell of the run
  int16_t width;
  uint16_t selected;
  uint16_t unselected;
};

// The state of a list screen's loop: the highlighted row and whether the
// loop ends. Screens with more to keep add it beside.
struct ListState {
  int16_t selection = 0;
  bool leave = false;
};

// What a step past either end of a list does: from the arrows, the bar
// stays (repainted in place) or wraps round; from the mouse, the same as
// the arrows or nothing at all.
enum class ArrowsAtEnds : uint8_t { kStay, kWrap };
enum class MouseAtEnds : uint8_t { kAsArrows, kIgnore };
struct ListPolicy {
  ArrowsAtEnds arrows;
  MouseAtEnds mouse;
};
enum class StepBy : uint8_t { kArrow, kMouse };
struct ListStep {
  int step;  // -1 up, +1 down
  StepBy by;
};

// The step an input code asks of a list (the arrows up and down, the mouse
// moved up or down); none for any other code.
std::optional<ListStep> ListStepOf(uint8_t code);

// The row a step (-1 up, +1 down) from `index` lands on in a list of
// `count` rows, or none where the step does nothing.
std::optional<int16_t> StepTarget(int16_t index, std::size_t count, int step, StepBy by,
                                  const ListPolicy& policy);
// Steps the bar by the policy: runs `before` (which takes a screen's help
// down), moves the bar and parks the mouse on its row. False where the
// step does nothing.
bool StepBar(const HighlightBar& bar, int16_t& index, int step, StepBy by, const ListPolicy& policy,
             void (*before)() = nullptr);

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
