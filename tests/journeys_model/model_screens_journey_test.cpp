// A user's session with the model screens in a real terminal: the program
// in tmux, the scenario screen, its interventions, the year results and
// the year detail screen, driven by keys and by mouse reports (SGR mouse
// sequences typed into the pane). The checks read only what the program
// itself writes, or compare the main menu with itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool TmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// The captured screen as rows of code points, so that a cell is found by
// its column whatever the UTF-8 length of the glyphs before it.
using Screen = std::vector<std::u32string>;

Screen Decode(const std::string& text) {
  Screen rows(1);
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t point = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    rows.back().push_back(point);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return rows;
}

// length cells from (row, column), both counted from 1; ASCII only.
std::string Cells(const Screen& screen, int column, int row, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    char32_t point = U' ';
    if (row - 1 < static_cast<int>(screen.size()) &&
        c - 1 < static_cast<int>(screen[row - 1].size())) {
      point = screen[row - 1][c - 1];
    }
    out.push_back(point < 128 ? static_cast<char>(point) : '#');
  }
  return out;
}

// One tmux server of its own, so that nothing of the user's is touched.
// Every path given to it lies in a directory made by mkdtemp, so quoting it
// in single quotes is enough.
class Tmux {
 public:
  explicit Tmux(const fs::path& base) : socket_((base / "tmux.sock").string()) {}
  ~Tmux() { Run("kill-server 2>/dev/null"); }

  bool Start(const std::string& command) {
    return Run("-f /dev/null new-session -d -x 80 -y 25 \"" + command + "\"") == 0;
  }
  void Keys(const std::string& keys) { Run("send-keys -t :0 " + keys); }
  // Characters as typed, escape sequences included.
  void Literal(const std::string& text) { Run("send-keys -t :0 -l '" + text + "'"); }
  // A mouse report in SGR form: button code, cell, press or release.
  void Mouse(int code, int column, int row, bool release = false) {
    Literal("\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
            std::to_string(row) + (release ? "m" : "M"));
  }
  void MouseMove(int column, int row) { Mouse(35, column, row); }
  void Click(int button, int column, int row) {
    Mouse(button, column, row);
    Mouse(button, column, row, true);
  }
  std::string Text() { return Output("tmux -S '" + socket_ + "' capture-pane -p -t :0"); }

  // Waits until the cells read as expected.
  bool WaitForCells(int column, int row, const std::string& expected) {
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      if (Cells(Decode(Text()), column, row, static_cast<int>(expected.size())) == expected) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  bool WaitFor(const std::string& text) {
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      if (Text().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  bool WaitForScreen(const std::string& screen) {
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      if (Text() == screen) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Waits until the screen differs from old and then holds still.
  std::string WaitForChange(const std::string& old) {
    std::string last = Text();
    for (auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(50ms);
      std::string now = Text();
      if (now != old && now == last && now.find_first_not_of(" \n") != std::string::npos) {
        return now;
      }
      last = now;
    }
    return last;
  }

 private:
  static std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + 10s;
  }
  int Run(const std::string& arguments) {
    return std::system(("tmux -S '" + socket_ + "' " + arguments + " >/dev/null").c_str());
  }
  std::string socket_;
};

class ModelScreensJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "valm-model-journey-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    for (const char* name : {"VALMOR.HET", "VALMOR.DTA", "VALMOR.SCR", "VALMREAD.ME"}) {
      fs::copy_file(fs::path(VALM_RUN_DIR) / name, base_ / name);
    }
    fs::copy_file(VALM_PROGRAM, base_ / "VALMOR.EXE");
    tmux_ = std::make_unique<Tmux>(base_);
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
  }

  fs::path base_;
  std::unique_ptr<Tmux> tmux_;
};

TEST_F(ModelScreensJourney, ScenarioInterventionsResultsAndDetailWithKeysAndMouse) {
  Tmux& t = *tmux_;
  ASSERT_TRUE(t.Start("cd '" + base_.string() + "' && ./VALMOR.EXE; echo VALM-ENDED $?; sleep 60"));
  std::string title = t.WaitForChange("");
  t.Keys("x");
  std::string notice = t.WaitForChange(title);
  t.Keys("x");
  const std::string menu = t.WaitForChange(notice);
  ASSERT_EQ(menu.find("VALM-ENDED"), std::string::npos) << menu;

  // The scenario screen: a typed value, limited and shown.
  t.Keys("F3");
  ASSERT_TRUE(t.WaitForCells(61, 7, "0.010")) << t.Text();
  t.Keys("F1");
  t.Literal("0,4");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForCells(58, 7, "   0.400")) << t.Text();

  // The mouse: F1 left the bar on row 7; three movements of two rows each
  // step it three rows down, to row 10, and a left click edits that row.
  // The pauses keep the movements apart, as a hand would.
  for (int row : {7, 9, 11, 13}) {
    t.MouseMove(40, row);
    std::this_thread::sleep_for(120ms);
  }
  t.Click(0, 40, 13);
  t.Literal("2.5");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForCells(58, 10, "   2.500")) << t.Text();

  // Scenario 3 by its letter, with its own values; the results year.
  t.Literal("p3");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForCells(61, 21, "    3")) << t.Text();
  ASSERT_TRUE(t.WaitForCells(58, 7, "   0.010")) << t.Text();
  t.Literal("y1993");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForCells(58, 19, "    1993")) << t.Text();

  // Its interventions: one line typed into the empty grid, then back.
  const std::string form = t.Text();
  t.Literal("a");
  ASSERT_TRUE(t.WaitForCells(34, 24, "0000")) << t.Text();
  t.Literal("1985");
  t.Keys("Right");
  t.Literal("0500");
  t.Keys("Right");
  t.Literal("1995");
  ASSERT_TRUE(t.WaitForCells(34, 24, "1985")) << t.Text();
  ASSERT_TRUE(t.WaitForCells(47, 24, "0.500")) << t.Text();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(form)) << t.Text();
  t.Literal("a");
  ASSERT_TRUE(t.WaitForCells(60, 24, "1995")) << t.Text();  // stored on leaving
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(form)) << t.Text();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(menu)) << t.Text();

  // The year results of scenario 3: the year steps with PgDn.
  t.Keys("F1");
  ASSERT_TRUE(t.WaitForCells(50, 2, "1960")) << t.Text();
  ASSERT_TRUE(t.WaitForCells(51, 3, "1993")) << t.Text();
  t.Keys("NPage");
  ASSERT_TRUE(t.WaitForCells(51, 3, "1994")) << t.Text();
  t.Literal("x");  // takes down a milestone note, should the year have one

  // PgDn left the next-year button highlighted; the mouse moves right by
  // two buttons to the detail button, and a left click opens it.
  for (int column : {40, 44, 48}) {
    t.MouseMove(column, 21);
    std::this_thread::sleep_for(120ms);
  }
  t.Click(0, 48, 21);
  ASSERT_TRUE(t.WaitForCells(53, 2, "1994")) << t.Text();
  t.Keys("NPage");
  ASSERT_TRUE(t.WaitForCells(53, 2, "1995")) << t.Text();
  // A right click opens an explanation; any key closes it.
  const std::string detail = t.Text();
  t.Click(2, 48, 21);
  std::string explained = t.WaitForChange(detail);
  EXPECT_NE(explained, detail);
  t.Literal("x");
  ASSERT_TRUE(t.WaitForScreen(detail)) << t.Text();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForCells(51, 3, "1995")) << t.Text();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForScreen(menu)) << t.Text();
  t.Keys("Escape");
  EXPECT_TRUE(t.WaitFor("VALM-ENDED 0")) << t.Text();
}

}  // namespace
