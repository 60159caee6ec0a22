// The list bar's steps by each screen's policy, and the cell runs whose
// row and column cannot change places.
#include "console/highlight_bar.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <type_traits>

#include "console/cell.h"
#include "console/input.h"
#include "tests/test_support.h"

namespace {

using console::ArrowsAtEnds;
using console::ListPolicy;
using console::MouseAtEnds;
using console::StepBy;

constexpr ListPolicy kStayIgnore = {ArrowsAtEnds::kStay, MouseAtEnds::kIgnore};
constexpr ListPolicy kStayAsArrows = {ArrowsAtEnds::kStay, MouseAtEnds::kAsArrows};
constexpr ListPolicy kWrapIgnore = {ArrowsAtEnds::kWrap, MouseAtEnds::kIgnore};

struct StepCase {
  const char* name;
  ListPolicy policy;
  int16_t from;
  int step;
  StepBy by;
  std::optional<int16_t> to;
};

TEST(StepTarget, InsideTheListEveryPolicyStepsAndAtTheEndsEachDoesItsOwn) {
  const StepCase cases[] = {
      {"down inside", kStayIgnore, 1, 1, StepBy::kArrow, 2},
      {"mouse up inside", kWrapIgnore, 3, -1, StepBy::kMouse, 2},
      {"arrow stays at the top", kStayIgnore, 0, -1, StepBy::kArrow, 0},
      {"arrow stays at the bottom", kStayIgnore, 4, 1, StepBy::kArrow, 4},
      {"mouse ignored at the top", kStayIgnore, 0, -1, StepBy::kMouse, std::nullopt},
      {"mouse ignored at the bottom", kWrapIgnore, 4, 1, StepBy::kMouse, std::nullopt},
      {"mouse as the arrow at the top", kStayAsArrows, 0, -1, StepBy::kMouse, 0},
      {"mouse as the arrow at the bottom", kStayAsArrows, 4, 1, StepBy::kMouse, 4},
      {"arrow wraps from the top", kWrapIgnore, 0, -1, StepBy::kArrow, 4},
      {"arrow wraps from the bottom", kWrapIgnore, 4, 1, StepBy::kArrow, 0},
  };
  for (const StepCase& c : cases)
    EXPECT_EQ(console::StepTarget(c.from, 5, c.step, c.by, c.policy), c.to) << c.name;
}

int before_calls = 0;
void CountBefore() { ++before_calls; }

class StepBarTest : public valm_test::ProgramTest {};

TEST_F(StepBarTest, MovesTheBarAndParksTheMouseOnlyWhenTheStepDoesSomething) {
  static constexpr std::array<int16_t, 3> kRows = {5, 7, 9};
  constexpr console::HighlightBar kBar = {kRows, 10, 4, 0x70, 0x1E};
  int16_t index = 0;
  before_calls = 0;
  console::Highlight(kBar, index);

  EXPECT_FALSE(console::StepBar(kBar, index, -1, StepBy::kMouse, kStayIgnore, CountBefore));
  EXPECT_EQ(before_calls, 0);
  EXPECT_EQ(index, 0);

  EXPECT_TRUE(console::StepBar(kBar, index, 1, StepBy::kMouse, kStayIgnore, CountBefore));
  EXPECT_EQ(before_calls, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(io_->Attr(10, 5), 0x1E);
  EXPECT_EQ(io_->Attr(13, 7), 0x70);
  EXPECT_EQ(io_->Attr(14, 7), 0x07) << "the bar runs over its width only";
  EXPECT_EQ(io_->Mouse().y, 4 * 7);
  EXPECT_EQ(console::MouseRefY, 4 * 7);
}

// A run is written row first; the types turn a run written column first
// into a compile error. (Braces, not is_constructible: clang 14 does not
// build aggregates from parentheses.)
template <typename... Parts>
constexpr bool kRunFrom = requires(Parts... parts) {
  console::CellRun{parts...};
};
static_assert(kRunFrom<console::Row, console::Column, console::Column>);
static_assert(!kRunFrom<console::Column, console::Row, console::Row>);
static_assert(!std::is_convertible_v<int, console::Column>);

}  // namespace
