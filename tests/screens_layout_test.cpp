// The layout check: the pictures as built pass it, and each kind of fault
// it exists for is caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "console/screen_entries.h"
#include "tests/editions.h"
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

void Put(screen_tools::Picture& p, int col, int row, const std::string& text) {
  for (char c : text) SetCell(p, col++, row, static_cast<uint8_t>(c));
}

// The column where `text` starts on a row of the picture, or 0.
int Find(const screen_tools::Picture& p, int row, const std::string& text) {
  for (int col = p.left; col + static_cast<int>(text.size()) <= p.left + p.width; ++col) {
    bool same = true;
    for (size_t k = 0; k < text.size() && same; ++k)
      same = p.Char(col + static_cast<int>(k), row) == static_cast<uint8_t>(text[k]);
    if (same) return col;
  }
  return 0;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// Every edition's pictures, which the program writes the same cells on.
class EditionLayout : public ::testing::TestWithParam<tests::Edition> {};

TEST_P(EditionLayout, PicturesMeetEveryRule) {
  const auto compiled = screen_tools::CompileSourceDirectory(GetParam().data / "screens");
  ASSERT_TRUE(compiled.ok) << Joined(compiled.errors);
  const auto problems = screen_tools::CheckLayout(compiled.pictures, GetParam().language);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A translation keeps each entry's place, size and save flag: the program
// puts up and takes down the same rectangles.
TEST_P(EditionLayout, EachPictureHasTheEnglishGeometry) {
  const auto compiled = screen_tools::CompileSourceDirectory(GetParam().data / "screens");
  ASSERT_TRUE(compiled.ok) << Joined(compiled.errors);
  for (int i = 0; i < screen_tools::kEntryCount; ++i) {
    const auto& mine = compiled.pictures[static_cast<size_t>(i)];
    const auto& english = Built()[static_cast<size_t>(i)];
    EXPECT_EQ(std::tie(mine.save, mine.width, mine.height, mine.left, mine.top),
              std::tie(english.save, english.width, english.height, english.left, english.top))
        << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionLayout, ::testing::ValuesIn(tests::Editions()),
                         tests::ByLanguage());

struct Fault {
  const char* name;
  std::function<void(Pictures&)> make;
  std::string reported;
};

TEST(ScreenLayout, CatchesEachKindOfFault) {
  const Fault faults[] = {
      {"text in the scenario value column",
       [](Pictures& p) { SetCell(p[console::kScenarioScreen], 61, 9, '0'); },
       "entry 1: column 61, row 9 must be blank"},
      {"text in an input field",
       [](Pictures& p) { SetCell(p[console::kScenarioScreen], 75, 21, 'x'); },
       "entry 1: column 75, row 21 must be blank"},
      {"menu bar cell in its own colour",
       [](Pictures& p) { SetCell(p[console::kMainMenu], 30, 12, 'F', 0x1C); },
       "entry 75: column 30, row 12 has colour 1C, not 1E"},
      {"results bar cell in the selected colour",
       [](Pictures& p) { SetCell(p[console::kYearResultsScreen], 49, 20, ' ', 0x6B); },
       "entry 2: column 49, row 20 has colour 6B, not 1B"},
      {"case data screen bar colour",
       [](Pictures& p) { SetCell(p[console::kCaseDataScreen], 15, 18, ' ', 0x5F); },
       "entry 32: column 15, row 18 has colour 5F, not 5B"},
      {"figure field of two colours",
       [](Pictures& p) { SetCell(p[console::kYearDetailScreen], 68, 24, ' ', 0x4F); },
       "entry 55: column 68, row 24 differs in colour"},
      {"bar row without its item text",
       [](Pictures& p) {
         for (int c = 29; c <= 61; ++c) SetCell(p[console::kTopicMenu], c, 15, ' ');
       },
       "entry 92: row 15: highlight bar without an item text"},
      {"detail screen off the frame's rectangle",
       [](Pictures& p) { p[console::kYearDetailScreen].left = 7; },
       "entry 55: must lie exactly on entry 2's rectangle"},
      {"button over the figures", [](Pictures& p) { p[console::kButtonPreviousYear].top = 9; },
       "entry 3: column 12, row 9 must stay outside the picture"},
      {"button text differs from its plain copy",
       [](Pictures& p) { SetCell(p[console::kButtonNextYear], 24, 21, '*'); },
       "entry 4: column 24, row 21 differs from the button's plain copy"},
      {"buttons on top of each other",
       [](Pictures& p) { p[console::kButtonYearDetail].left = p[console::kButtonLeave].left; },
       "entry 53: overlaps the button of entry 5"},
      {"entry help over the fields", [](Pictures& p) { p[console::kHelpCaseDataScreen].top = 8; },
       "entry 33: column 47, row 14 must stay outside the picture"},
      {"save flag missing", [](Pictures& p) { p[console::kSettingsSaveFailed].save = 0; },
       "entry 94: shown with Show/Hide/Toggle but its save flag is 0"},
      {"grid cell of the interventions written on",
       [](Pictures& p) { SetCell(p[console::kInterventionScreen], 60, 24, '1'); },
       "entry 54: column 60, row 24 must be blank"},
      {"installer text block of two colours",
       [](Pictures& p) { SetCell(p[console::kInstaller], 79, 18, ' ', 0x1E); },
       "entry 87: column 79, row 18 differs in colour"},
      {"calculator label over the results",
       [](Pictures& p) { p[console::kGrowthCalculatorFinalValue].top = 18; },
       "entry 86: column 24, row 18 must stay outside the picture"},
      {"milestone note over the table",
       [](Pictures& p) { p[console::kNotePopulationFalls].top = 10; },
       "entry 42: a milestone note must keep rows 1-19"},
      {"group help over the general help",
       [](Pictures& p) { p[console::kHelpInterventionsHighRisk].top = 5; },
       "entry 68: covers entry 71"},
      {"blinking cell", [](Pictures& p) { SetCell(p[console::kStartUpNotice], 12, 9, ' ', 0x9F); },
       "entry 26: a cell blinks"},
      {"main menu not a full screen", [](Pictures& p) { p[console::kMainMenu].top = 2; },
       "entry 75: a full screen must be 80x25"},
      {"label running into the missing topic file's name",
       [](Pictures& p) { SetCell(p[console::kTopicFileMissing], 45, 2, 'e'); },
       "entry 31: column 45, row 2 must be blank or a frame, right before"},
      {"label running into a value of the scenario screen",
       [](Pictures& p) { SetCell(p[console::kScenarioScreen], 56, 12, ':'); },
       "entry 1: column 56, row 12 must be blank or a frame, right before"},
      // Code page 437: double horizontal CDh, its join with a double
      // vertical from above CAh, double vertical BAh.
      {"copy prompt breaking the installer's bottom border",
       [](Pictures& p) { SetCell(p[console::kCopyInsertDisk], 60, 19, ' '); },
       "entry 95: column 60, row 19 lies on entry 87's border: 20 in 70 there, not CD in 70"},
      {"copy prompt's side not joined to the installer's border",
       [](Pictures& p) { SetCell(p[console::kCopyInsertDisk], 45, 19, 0xCD); },
       "entry 95: column 45, row 19 lies on entry 87's border: CD in 70 there, not CA in 70"},
      {"explanation's bottom row in the explanation's own colour",
       [](Pictures& p) { SetCell(p[console::kExplainHighRiskInfected], 16, 25, 0xCD, 0x71); },
       "entry 58: column 16, row 25 lies on entry 55's border: CD in 71 there, not CD in 1B"},
      {"explanation's footer on the frame's border without a blank before it",
       [](Pictures& p) {
         for (int c = 14; c <= 68; ++c)
           if (p[console::kExplainHighRiskInfected].Char(c, 25) == ' ') {
             SetCell(p[console::kExplainHighRiskInfected], c, 25, 0xCD);
             break;
           }
       },
       "entry 58: column 26, row 25 lies on entry 55's border"},
      {"explanation closing the frame's right column with its own corner",
       [](Pictures& p) { SetCell(p[console::kExplainGeneralInfected], 72, 23, 0xBC); },
       "entry 64: column 72, row 23 lies on entry 55's border: BC in 1B there, not BA in 1B"},
      {"help window moved onto the scenario screen's left border",
       [](Pictures& p) { p[console::kHelpReset].left = 13; },
       "entry 24: column 13, row 2 lies on entry 1's border: 20 in 44 there, not BA in 4E"},
      // A window and the cells the program writes on the screen under it.
      {"explanation ending a column short of the figures",
       [](Pictures& p) { p[console::kExplainHighRiskInfected].left = 13; },
       "entry 58: holds only part of row 6, columns 58-68 of entry 55, so the rest shows beside "
       "it: figure written by the group detail"},
      {"note ending inside the last figure of the results",
       [](Pictures& p) { p[console::kNoteDeaths53402].left = 14; },
       "entry 44: holds only part of row 20, columns 51-68 of entry 2"},
      {"intervention screen short of the value boxes",
       [](Pictures& p) {
         for (int row = 7; row <= 21; ++row)
           SetCell(p[console::kScenarioScreen], 70, row, ' ', 0x70);
         for (int row = 7; row <= 21; ++row)
           for (int c = 71; c <= 79; ++c) SetCell(p[console::kScenarioScreen], c, row, ' ', 0x70);
       },
       "entry 54: holds only part of row 7, columns 70-79 of entry 1"},
      // A window and the words of the screen under it.
      {"note cutting a label of the results",
       [](Pictures& p) { p[console::kNoteDeaths53402].left = 17; },
       "entry 44: cuts the word \"Cost\" of the screen under it at column 15, row 20"},
      {"explanation of the detail in a narrow shape, beside the labels' first letters",
       [](Pictures& p) {
         auto& w = p[console::kExplainExcluded];
         w.width = 56;
         w.height = 19;
         w.left = 16;
         w.top = 4;
       },
       "entry 67: cuts the word \"Size\" of the screen under it at column 15, row 6"},
      {"readme box cutting the menu's keys",
       [](Pictures& p) { p[console::kReadmeMissing].left = 25; },
       "entry 90: cuts the word \"F1\" of the screen under it at column 24, row 10"},
      {"results label back at the frame's edge, its start beside a narrow explanation",
       [](Pictures& p) {
         Put(p[console::kYearResultsScreen], 15, 9, "          ");
         Put(p[console::kYearResultsScreen], 10, 9, "Population");
       },
       "entry 9: cuts the word \"Population\" of the screen under it at column 10, row 9"},
      // Lines meeting at a window's edge.
      {"frame's rule left dangling in a window's blank column",
       [](Pictures& p) { SetCell(p[console::kExplainReportedInYear], 9, 4, ' '); },
       "entry 7: column 9, row 4: a line of the screen under it runs into its edge and stops"},
      {"help on the menu's top border with a corner of its own",
       [](Pictures& p) { SetCell(p[console::kHelpGrowthCalculator], 13, 1, 0xC9); },
       "entry 80: column 13, row 1: a line of the screen under it runs into its edge and stops"},
      {"explanation repainting the frame's wall without its junction",
       [](Pictures& p) { SetCell(p[console::kExplainReportedInYear], 72, 6, 0xBA); },
       "entry 7: column 72, row 6: a line of the screen under it runs into its edge and stops"},
      {"box wall reaching out into nothing",
       [](Pictures& p) { SetCell(p[console::kSettingsLoadFailed], 22, 12, 0xB6); },
       "entry 40: column 22, row 12: its line leaves its edge and meets nothing under it"},
      // Footers.
      {"footer with a colon after its key",
       [](Pictures& p) {
         auto& screen = p[console::kScenarioScreen];
         SetCell(screen, Find(screen, 25, "Esc back") + 3, 25, ':');
       },
       "entry 1: its footer \"? help on the line   Esc:back to the menu\" puts a colon after a "
       "key"},
      {"footer saying how it closes in words of its own",
       [](Pictures& p) {
         auto& w = p[console::kExplainGroupPopulation];
         Put(w, Find(w, w.top + w.height - 1, "Any key"), w.top + w.height - 1, "The key");
       },
       "entry 9: its footer \"The key closes this and acts\" says how it closes in other words"},
      // Margins.
      {"prompt's text against its wall",
       [](Pictures& p) { SetCell(p[console::kPrinterPrompt], 59, 12, 'x'); },
       "entry 96: column 59, row 12: its text runs into its wall"},
      {"tall explanation with text right under its title",
       [](Pictures& p) { SetCell(p[console::kExplainGroupPopulation], 20, 3, 'x'); },
       "entry 9: row 3: a tall window keeps a blank row under its title"},
      // Walls.
      {"box standing beside the item box's wall on one side",
       [](Pictures& p) { p[console::kReadmeMissing].left = 23; },
       "entry 90: its wall at column 23 stands beside a wall of the screen under it"},
      {"explanation moved against the frame's left wall",
       [](Pictures& p) { p[console::kExplainEarlierDeaths].left = 8; },
       "entry 36: its wall at column 71 stands beside a wall of the screen under it"},
      // The help series.
      {"one explanation a column right of its like",
       [](Pictures& p) { p[console::kExplainGroupPopulation].left = 14; },
       "entry 9: is as wide as entry 43 of its series but sits at column 14, not 13"},
      {"help off the series' centre line",
       [](Pictures& p) { p[console::kHelpExcludedShare].left = 9; },
       "entry 14: columns 9-78 are centred on column 43.5, more than a column from the other "
       "windows of its series, on 40.5"},
      // Shadows.
      {"floating box without its shadow",
       [](Pictures& p) { SetCell(p[console::kPrinterPrompt], 61, 13, ' ', 0x1F); },
       "entry 96: floats over the screen without its shadow: column 61, row 13"},
      {"shadow showing what is no longer under it",
       [](Pictures& p) { SetCell(p[console::kPrinterPrompt], 61, 14, 'x', 0x08); },
       "entry 96: column 61, row 14 is shadow, but shows 78 where 20 lies under it"},
  };
  for (const auto& f : faults) {
    Pictures pictures = Built();
    f.make(pictures);
    const auto problems = Joined(screen_tools::CheckLayout(pictures));
    EXPECT_NE(problems.find(f.reported), std::string::npos) << f.name << ":\n" << problems;
  }
}

// Each edition's footers speak its own grammar: a phrase of one language is
// "other words" in the other, and a language the check lacks is refused.
TEST(ScreenLayout, FootersFollowTheirEditionsGrammar) {
  struct Case {
    const char* language;
    const char* footer;  // code page 437
    bool refused;
  };
  const Case cases[] = {
      {"en", "Any key closes this", false},
      {"es",
       "Cualquier tecla cierra y act\xA3"
       "a",
       false},
      {"es", "La tecla cierra esto", true},
      {"en", "The key closes this", true},
      {"es", "Any key closes this", false},  // no Spanish verb: not a closing phrase
  };
  for (const Case& c : cases) {
    Pictures pictures = Built();
    auto& w = pictures[console::kExplainGroupPopulation];
    const int bottom = w.top + w.height - 1;
    const int at = Find(w, bottom, "Any key");
    for (int col = at; w.Char(col, bottom) != 0xCD; ++col) SetCell(w, col, bottom, 0xCD);
    Put(w, at - 1, bottom, std::string(" ") + c.footer + " ");
    const auto problems = Joined(screen_tools::CheckLayout(pictures, c.language));
    EXPECT_EQ(problems.find("says how it closes in other words") != std::string::npos, c.refused)
        << c.language << " \"" << c.footer << "\":\n"
        << problems;
  }
  EXPECT_FALSE(screen_tools::CheckLayout(Built(), "fr").empty());
}

// Code page 437 box-drawing glyphs, B3h to DAh.
bool IsFrame(uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

std::string At(int entry, int col, int row) {
  return "entry " + std::to_string(entry) + ", column " + std::to_string(col) + ", row " +
         std::to_string(row);
}

TEST(ScreenLayout, MissingTopicFileBoxLeavesABlankBeforeTheName) {
  const auto& box = Built()[console::kTopicFileMissing];
  ASSERT_TRUE(box.Holds(45, 2));
  EXPECT_EQ(box.Char(45, 2), ' ');
}

// The phrases of the main menu (words one blank apart, as "? or right
// click") that a picture over it cuts in two: a lone "↑" beside a window
// is as stray as half a word.
std::vector<std::string> CutPhrases(const screen_tools::Picture& over) {
  const auto& menu = Built()[console::kMainMenu];
  auto text = [&](int col, int row) {
    const uint8_t c = menu.Char(col, row);
    return c != ' ' && !IsFrame(c);
  };
  std::vector<std::string> cut;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80;) {
      if (!text(col, row)) {
        ++col;
        continue;
      }
      std::string phrase;
      int held = 0;
      const int first = col;
      for (; col <= 80 &&
             (text(col, row) || (col < 80 && text(col + 1, row) && menu.Char(col, row) == ' '));
           ++col) {
        const uint8_t c = menu.Char(col, row);
        phrase += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        held += over.Holds(col, row) ? 1 : 0;
      }
      if (held != 0 && held != col - first)
        cut.push_back("row " + std::to_string(row) + ", column " + std::to_string(first) + ": " +
                      phrase);
    }
  }
  return cut;
}

TEST(ScreenLayout, PicturesOverTheMainMenuHideItsPhrasesWholeOrNotAtAll) {
  // The help windows, the start-up notice, the prompts and the screens
  // that leave the menu in view around them. The installer is left out: its
  // rectangle is fixed by its status texts (columns 43-80) and its frame
  // shows plainly that it lies over the item names it cuts.
  for (int e : {console::kScenarioScreen, console::kYearResultsScreen, console::kStartUpNotice,
                console::kHelpResults, console::kHelpCaseData, console::kHelpScenario,
                console::kCaseDataScreen, console::kYearDetailScreen, console::kHelpQuit,
                console::kHelpGrowthCalculator, console::kHelpPrint, console::kHelpInstall,
                console::kHelpRemove, console::kHelpCopy, console::kReadmeMissing,
                console::kTopicMenu, console::kPrinterPrompt}) {
    const auto cut = CutPhrases(Built()[static_cast<size_t>(e)]);
    EXPECT_TRUE(cut.empty()) << "entry " << e << " cuts " << Joined(cut);
  }
}

TEST(ScreenLayout, MenuKeyHintsLeftInViewAreTrueForTheScreenInFront) {
  const auto& menu = Built()[console::kMainMenu];
  auto shown_text = [&](const screen_tools::Picture& over, int row) {
    std::string text;
    for (int col = 1; col <= 80; ++col)
      if (!over.Holds(col, row)) text += static_cast<char>(menu.Char(col, row));
    return text;
  };
  // Esc only leaves the case data screen and the installer, which leave the
  // hint rows in view.
  for (int e : {console::kCaseDataScreen, console::kInstaller})
    for (int row = 22; row <= 24; ++row)
      EXPECT_EQ(shown_text(Built()[static_cast<size_t>(e)], row).find("Esc"), std::string::npos)
          << "entry " << e << ", row " << row;
  // The topic menu has keys of its own and hides the menu's hints whole.
  const auto& topics = Built()[console::kTopicMenu];
  for (int row = 22; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) {
      const uint8_t c = menu.Char(col, row);
      if (c != ' ' && !IsFrame(c)) {
        EXPECT_TRUE(topics.Holds(col, row)) << At(console::kMainMenu, col, row) << " stays in view";
      }
    }
}

// Shades and blocks are drawing, not text: a window over part of a run of
// them cuts no word, where the same window over part of a key's name does.
TEST(ScreenLayout, AWindowOverPartOfARunOfShadesCutsNoWord) {
  const std::pair<const char*, bool> runs[] = {
      {"\xB0\xB1\xB2", false},  // light, medium and dark shade
      {"\xDB\xDC\xDF", false},  // full, lower and upper block
      {"F1 ", true},
  };
  for (const auto& [glyphs, cut] : runs) {
    Pictures pictures = Built();
    pictures[console::kReadmeMissing].left = 25;
    Put(pictures[console::kMainMenu], 24, 10, glyphs);
    const auto problems = Joined(screen_tools::CheckLayout(pictures));
    EXPECT_EQ(problems.find("cuts the word") != std::string::npos &&
                  problems.find("of the screen under it at column 24, row 10") != std::string::npos,
              cut)
        << glyphs << "\n"
        << problems;
  }
}

TEST(ScreenLayout, YearButtonMustHoldAllOrNoneOfTheYearField) {
  Pictures pictures = Built();
  // Type-a-year button (11x2) moved down one row so that it covers two of
  // the four field cells of row 23.
  pictures[console::kButtonTypeAYear].top = 22;
  pictures[console::kButtonTypeAYear].left = 38;
  const auto problems = Joined(screen_tools::CheckLayout(pictures));
  EXPECT_NE(problems.find("entry 6: holds only part of row 23, columns 36-39"), std::string::npos)
      << problems;
}

// The project's own pictures (the chart's) go through the same check, after
// the library's 97.
std::vector<screen_tools::Picture> BuiltWithOwn() {
  const auto own = screen_tools::CompileOwnDirectory(std::filesystem::path(VALM_SOURCE_DIR) /
                                                     "data/screens-own");
  EXPECT_TRUE(own.ok) << Joined(own.errors);
  std::vector<screen_tools::Picture> pictures(Built().begin(), Built().end());
  pictures.insert(pictures.end(), own.pictures.begin(), own.pictures.end());
  return pictures;
}

TEST(ScreenLayout, TheProjectsOwnPicturesMeetTheSameRules) {
  const auto problems = screen_tools::CheckLayout(BuiltWithOwn());
  EXPECT_TRUE(problems.empty()) << Joined(problems);

  using Own = std::vector<screen_tools::Picture>;
  auto at = [](Own& p, int entry) -> screen_tools::Picture& {
    return p[static_cast<std::size_t>(entry)];
  };
  const std::vector<std::pair<std::function<void(Own&)>, std::string>> faults = {
      {[&](Own& p) { SetCell(at(p, console::kChartFrame), 40, 10, 'x'); },
       "entry 97: column 40, row 10 must be blank: value labels, value axis, bars and year axis"},
      {[&](Own& p) { SetCell(at(p, console::kChartNoBars), 55, 23, 'x'); },
       "entry 118: column 55, row 23 must be blank: how many years have no bar"},
      {[&](Own& p) { SetCell(at(p, console::kChartFrame), 12, 22, '9'); },
       "entry 97: column 12, row 22 must be blank: the marked year"},
      {[&](Own& p) { SetCell(at(p, console::kChartFrame), 28, 25, ':'); },
       "entry 97: its footer \"Enter:that year's results  Esc back\" puts a colon after a key"},
      // The help of the last round: a column right of the frame's centre.
      {[&](Own& p) { at(p, console::kChartHelp).left = 11; },
       "entry 98: its wall at column 71 stands beside a wall of the screen under it"},
  };
  for (const auto& [make, reported] : faults) {
    Own pictures = BuiltWithOwn();
    make(pictures);
    const auto found = Joined(screen_tools::CheckLayout(pictures));
    EXPECT_NE(found.find(reported), std::string::npos) << reported << ":\n" << found;
  }
}

}  // namespace
