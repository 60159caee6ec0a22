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

std::optional<ListStep> ListStepOf(uint8_t code) {
  switch (code) {
    case kUp:
      return ListStep{-1, StepBy::kArrow};
    case kDown:
      return ListStep{1, StepBy::kArrow};
    case kMouseUp:
      return ListStep{-1, StepBy::kMouse};
    case kMouseDown:
      return ListStep{1, StepBy::kMouse};
    default:
      return std::nullopt;
  }
}

std::optional<int16_t> StepTarget(int16_t index, std::size_t count, int step, StepBy by,
                                  const ListPolicy& policy) {
  const int last = static_cast<int>(count) - 1;
  const int to = index + step;
  if (to >= 0 && to <= last) return static_cast<int16_t>(to);
  if (by == StepBy::kMouse && policy.mouse == MouseAtEnds::kIgnore) return std::nullopt;
  if (policy.arrows == ArrowsAtEnds::kStay) return index;
  return static_cast<int16_t>(to < 0 ? last : 0);
}

bool StepBar(const HighlightBar& bar, int16_t& index, int step, StepBy by, const ListPolicy& policy,
             void (*before)()) {
  const std::optional<int16_t> to = StepTarget(index, bar.rows.size(), step, by, policy);
  if (!to) return false;
  if (before != nullptr) before();
  MoveBar(bar, index, *to);
  ParkMouse(bar, index);
  return true;
}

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
