// The layout check: the pictures as built pass it, and each kind of fault
// it exists for is caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tools/screens/screen_layout.h"
#include "tools/screens/screen_source.h"

namespace {

using Pictures = std::array<screen_tools::Picture, screen_tools::kEntryCount>;

const Pictures& Built() {
  static const Pictures pictures = [] {
    const auto compiled = screen_tools::CompileSourceDirectory(
        std::filesystem::path(VALM_SOURCE_DIR) / "data/screens");
    EXPECT_TRUE(compiled.ok);
    return compiled.pictures;
  }();
  return pictures;
}

void SetCell(screen_tools::Picture& p, int col, int row, uint8_t ch, int attr = -1) {
  const size_t at = static_cast<size_t>(((row - p.top) * p.width + (col - p.left)) * 2);
  p.cells[at] = ch;
  if (attr >= 0) p.cells[at + 1] = static_cast<uint8_t>(attr);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(ScreenLayout, BuiltPicturesMeetEveryRule) {
  const auto problems = screen_tools::CheckLayout(Built());
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

struct Fault {
  const char* name;
  std::function<void(Pictures&)> make;
  std::string reported;
};

TEST(ScreenLayout, CatchesEachKindOfFault) {
  const Fault faults[] = {
      {"text in the scenario value column", [](Pictures& p) { SetCell(p[1], 61, 9, '0'); },
       "entry 1: column 61, row 9 must be blank"},
      {"text in an input field", [](Pictures& p) { SetCell(p[1], 75, 21, 'x'); },
       "entry 1: column 75, row 21 must be blank"},
      {"menu bar cell in its own colour", [](Pictures& p) { SetCell(p[75], 30, 12, 'F', 0x1C); },
       "entry 75: column 30, row 12 has colour 1C, not 1E"},
      {"results bar cell in the selected colour",
       [](Pictures& p) { SetCell(p[2], 49, 20, ' ', 0x6B); },
       "entry 2: column 49, row 20 has colour 6B, not 1B"},
      {"entry screen bar colour", [](Pictures& p) { SetCell(p[32], 15, 18, ' ', 0x5F); },
       "entry 32: column 15, row 18 has colour 5F, not 5B"},
      {"figure field of two colours", [](Pictures& p) { SetCell(p[55], 68, 24, ' ', 0x4F); },
       "entry 55: column 68, row 24 differs in colour"},
      {"bar row without its item text",
       [](Pictures& p) {
         for (int c = 29; c <= 61; ++c) SetCell(p[92], c, 15, ' ');
       },
       "entry 92: row 15: highlight bar without an item text"},
      {"detail screen off the frame's rectangle", [](Pictures& p) { p[55].left = 7; },
       "entry 55: must lie exactly on entry 2's rectangle"},
      {"button over the figures", [](Pictures& p) { p[3].top = 9; },
       "entry 3: column 9, row 9 must stay outside the picture"},
      {"button text differs from its plain copy", [](Pictures& p) { SetCell(p[4], 22, 21, '*'); },
       "entry 4: column 22, row 21 differs from the button's plain copy"},
      {"buttons on top of each other", [](Pictures& p) { p[53].left = p[5].left; },
       "entry 53: overlaps the button of entry 5"},
      {"entry help over the fields", [](Pictures& p) { p[33].top = 3; },
       "entry 33: column 47, row 14 must stay outside the picture"},
      {"save flag missing", [](Pictures& p) { p[94].save = 0; },
       "entry 94: shown with Show/Hide/Toggle but its save flag is 0"},
      {"grid cell of the interventions written on",
       [](Pictures& p) { SetCell(p[54], 60, 24, '1'); },
       "entry 54: column 60, row 24 must be blank"},
      {"installer text block of two colours",
       [](Pictures& p) { SetCell(p[87], 79, 18, ' ', 0x1E); },
       "entry 87: column 79, row 18 differs in colour"},
      {"calculator label over the results", [](Pictures& p) { p[86].top = 18; },
       "entry 86: column 24, row 18 must stay outside the picture"},
      {"milestone note over the table", [](Pictures& p) { p[42].top = 10; },
       "entry 42: a milestone note must keep rows 1-19"},
      {"group help over the general help", [](Pictures& p) { p[68].top = 5; },
       "entry 68: covers entry 71"},
      {"blinking cell", [](Pictures& p) { SetCell(p[26], 12, 9, ' ', 0x9F); },
       "entry 26: a cell blinks"},
      {"main menu not a full screen", [](Pictures& p) { p[75].top = 2; },
       "entry 75: a full screen must be 80x25"},
  };
  for (const auto& f : faults) {
    Pictures pictures = Built();
    f.make(pictures);
    const auto problems = Joined(screen_tools::CheckLayout(pictures));
    EXPECT_NE(problems.find(f.reported), std::string::npos) << f.name << ":\n" << problems;
  }
}

TEST(ScreenLayout, YearButtonMustHoldAllOrNoneOfTheYearField) {
  Pictures pictures = Built();
  // Type-a-year button (11x2) moved down one row so that it covers two of
  // the four field cells of row 23.
  pictures[6].top = 22;
  pictures[6].left = 38;
  const auto problems = Joined(screen_tools::CheckLayout(pictures));
  EXPECT_NE(problems.find("entry 6: holds only part of row 23, columns 36-39"), std::string::npos)
      << problems;
}

}  // namespace
