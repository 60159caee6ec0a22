#include "tools/screens/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/screen_entries.h"
#include "console/screen_layouts.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"
#include "tools/screens/screen_image.h"
#include "tools/screens/screen_source.h"

namespace {

using screen_tools::ParseShotList;
using screen_tools::TakeShot;

std::string RowText(const screen_tools::TextScreen& screen, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col)
    text.push_back(static_cast<char>(screen[static_cast<size_t>(((row - 1) * 80 + col) * 2)]));
  return text;
}

TEST(Screenshot, KeysLeadTheProgramToTheScreenAUserSees) {
  const auto menu = TakeShot(VALM_RUN_DIR, "x x");
  ASSERT_TRUE(menu.ok) << menu.error;
  EXPECT_NE(RowText(menu.screen, 8).find("MAIN MENU"), std::string::npos);
  EXPECT_FALSE(menu.cursor.visible);

  // Named keys and typed words: a year typed into the results screen's
  // field, which the program shows with its cursor.
  const auto typed = TakeShot(VALM_RUN_DIR, "x x F1 Left Left Enter 2010");
  ASSERT_TRUE(typed.ok) << typed.error;
  EXPECT_NE(RowText(typed.screen, 23).find("2010"), std::string::npos);
  EXPECT_TRUE(typed.cursor.visible);
  EXPECT_EQ(typed.cursor.row, 22);
  EXPECT_EQ(typed.cursor.column, 39);

  // The same keys give the same screen: nothing of one run stays for the next.
  const auto again = TakeShot(VALM_RUN_DIR, "x x");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.screen, menu.screen);
}

TEST(Screenshot, AShotThatCannotBeTakenSaysWhy) {
  const struct {
    const char* keys;
    const char* error;
  } cases[] = {
      {"x x Escape", "ended (exit code 0)"},
      {"x x F11", "no key F11"},
      {"x \x01", "not printable ASCII"},
  };
  for (const auto& c : cases) {
    const auto shot = TakeShot(VALM_RUN_DIR, c.keys);
    EXPECT_FALSE(shot.ok) << c.keys;
    EXPECT_NE(shot.error.find(c.error), std::string::npos) << c.keys << ": " << shot.error;
  }
  const auto nowhere = TakeShot("/nonexistent/valm", "x");
  EXPECT_FALSE(nowhere.ok);
}

// The browser page's copy of the title is this frame.
TEST(Screenshot, TheFirstFrameIsWhatTheProgramHandsOverBeforeAnyKey) {
  const auto title = screen_tools::TakeFirstFrame(VALM_RUN_DIR);
  ASSERT_TRUE(title.ok) << title.error;
  EXPECT_NE(RowText(title.screen, 22).find("Press any key to begin"), std::string::npos);
  EXPECT_NE(title.cursor_shape & platform::kHiddenCursor, 0);
  ASSERT_TRUE(TakeShot(VALM_RUN_DIR, "x x").ok);
  const auto again = screen_tools::TakeFirstFrame(VALM_RUN_DIR);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.screen, title.screen);

  // A settings file the program cannot read: its box comes first.
  valm_test::TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(VALM_RUN_DIR))
    std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  dir.Write("VALMOR.DTA", std::string(100, '\0'));
  const auto broken = screen_tools::TakeFirstFrame(dir.path());
  ASSERT_TRUE(broken.ok) << broken.error;
  EXPECT_NE(RowText(broken.screen, 10).find("Cannot read the settings file"), std::string::npos);

  EXPECT_FALSE(screen_tools::TakeFirstFrame("/nonexistent/valm").ok);
}

TEST(Screenshot, TheListNamesEachPictureOnceWithItsKeys) {
  const auto list = ParseShotList("# pictures\n\ntitle.png\nmenu.png   x  x\n");
  ASSERT_TRUE(list.ok) << list.error;
  ASSERT_EQ(list.shots.size(), 2u);
  EXPECT_EQ(list.shots[0].picture, "title.png");
  EXPECT_EQ(list.shots[0].keys, "");
  EXPECT_EQ(list.shots[1].keys, "   x  x");
  for (const char* bad : {"a.png\na.png x\n", "menu x\n", "../menu.png x\n"})
    EXPECT_FALSE(ParseShotList(bad).ok) << bad;
  EXPECT_NE(ParseShotList("a.png\na.png x\n").error.find("line 2"), std::string::npos);
}

TEST(Screenshot, TheCheckFindsAStaleOrMissingPicture) {
  valm_test::TempDir dir;
  const auto list = ParseShotList("title.png\nmenu.png x x\n");
  ASSERT_TRUE(list.ok);
  EXPECT_TRUE(screen_tools::MakePictures(VALM_RUN_DIR, list, dir.path(), false).empty());
  EXPECT_TRUE(screen_tools::MakePictures(VALM_RUN_DIR, list, dir.path(), true).empty());

  // The menu's picture over the title's name: one pixel row differs at least.
  std::filesystem::copy_file(dir.path() / "menu.png", dir.path() / "title.png",
                             std::filesystem::copy_options::overwrite_existing);
  auto problems = screen_tools::MakePictures(VALM_RUN_DIR, list, dir.path(), true);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("title.png: not what the program shows now"), std::string::npos);

  std::filesystem::remove(dir.path() / "menu.png");
  dir.Write("title.png", "not a picture");
  problems = screen_tools::MakePictures(VALM_RUN_DIR, list, dir.path(), true);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("not a 640x400 PNG"), std::string::npos);
  EXPECT_NE(problems[1].find("menu.png: missing"), std::string::npos);
}

TEST(ScreenImage, CellsAreDrawnInTheirColoursAndTheCursorUnderTheGlyph) {
  screen_tools::TextScreen screen{};
  for (size_t at = 1; at < screen.size(); at += 2) screen[at] = 0x07;
  screen[0] = 0xDB;  // full block, yellow on blue
  screen[1] = 0x1E;
  screen[3] = 0x9C;  // blank, light red on blue with the blink bit: blue shows
  const auto pixels = screen_tools::RenderScreen(screen, {true, 0, 1});
  auto pixel = [&](int x, int y) {
    const size_t at = static_cast<size_t>((y * screen_tools::kImageWidth + x) * 3);
    return std::array<int, 3>{pixels[at], pixels[at + 1], pixels[at + 2]};
  };
  EXPECT_EQ(pixel(3, 5), (std::array<int, 3>{0xFF, 0xFF, 0x55}));    // yellow
  EXPECT_EQ(pixel(10, 5), (std::array<int, 3>{0x00, 0x00, 0xAA}));   // blue
  EXPECT_EQ(pixel(10, 15), (std::array<int, 3>{0xFF, 0x55, 0x55}));  // the cursor, light red
  EXPECT_EQ(pixel(10, 13), (std::array<int, 3>{0x00, 0x00, 0xAA}));

  valm_test::TempDir dir;
  const std::string path = (dir.path() / "s.png").string();
  ASSERT_TRUE(screen_tools::WriteImagePng(path, pixels));
  std::vector<uint8_t> back;
  ASSERT_TRUE(screen_tools::ReadImagePng(path, back));
  EXPECT_EQ(back, pixels);
}

}  // namespace

namespace {

// The figures the program writes on the results and the detail screen, and
// each explanation window over them: no digit may show right beside one.
std::string DigitsBeside(const screen_tools::TextScreen& screen,
                         const screen_tools::Picture& window) {
  std::string found;
  auto digit_at = [&](int col, int row) {
    if (col < 1 || col > 80) return false;
    const uint8_t c = screen[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)];
    return c >= '0' && c <= '9';
  };
  for (int row = window.top; row < window.top + window.height; ++row)
    for (int col : {window.left - 1, window.left + window.width})
      if (digit_at(col, row))
        found += " column " + std::to_string(col) + ", row " + std::to_string(row) + ";";
  return found;
}

TEST(Screenshot, NoFigureShowsBesideAnExplanationWindow) {
  const auto bytes = [] {
    std::ifstream in(std::string(VALM_RUN_DIR) + "/VALMOR.HET", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  const auto library = screen_tools::ReadLibrary(bytes);
  ASSERT_TRUE(library.ok) << library.error;
  // Selection 0 to 12 of the results screen, reached from the button bar;
  // index 0 to 13 of the detail screen, reached from its last row.
  const auto& results = console::kYearResultsHelp;
  const auto& detail = console::kYearDetailHelp;
  // A late year, whose figures fill their columns.
  std::string late;
  for (int i = 0; i < 40; ++i) late += " NPage";
  for (std::size_t selection = 0; selection < results.size(); ++selection) {
    std::string keys = "x x F1" + late;
    for (std::size_t k = selection; k < results.size(); ++k) keys += " Up";
    const auto shot = TakeShot(VALM_RUN_DIR, keys + " Enter");
    ASSERT_TRUE(shot.ok) << shot.error;
    const auto& window = library.pictures[static_cast<size_t>(results[selection])];
    EXPECT_EQ(DigitsBeside(shot.screen, window), "") << "results row " << selection;
  }
  for (std::size_t index = 0; index < detail.size(); ++index) {
    std::string keys = "x x F1" + late + " Right Right Enter";  // the detail button
    for (std::size_t k = index + 1; k < detail.size(); ++k) keys += " Up";
    const auto shot = TakeShot(VALM_RUN_DIR, keys + " Enter");
    ASSERT_TRUE(shot.ok) << shot.error;
    const auto& window = library.pictures[static_cast<size_t>(detail[index])];
    EXPECT_EQ(DigitsBeside(shot.screen, window), "") << "detail row " << index;
  }
}

// The chart stands on the results frame's walls: where the main menu's
// lines meet them from outside, its wall cells join them as the frame's do.
TEST(Screenshot, TheChartJoinsTheLinesThatMeetItsWalls) {
  const auto results = TakeShot(VALM_RUN_DIR, "x x F1");
  const auto chart = TakeShot(VALM_RUN_DIR, "x x F1 g");
  ASSERT_TRUE(results.ok && chart.ok) << results.error << chart.error;
  const auto glyph = [](const screen_tools::TextScreen& screen, int column, int row) {
    return screen[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2)];
  };
  for (int column : {8, 72}) {
    for (int row = 1; row <= 25; ++row) {
      if (row == 3 || row == 4) continue;  // each has a dividing line of its own there
      EXPECT_EQ(glyph(chart.screen, column, row), glyph(results.screen, column, row))
          << "column " << column << ", row " << row;
    }
  }
}

}  // namespace
