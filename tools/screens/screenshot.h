// True screenshots: the program run on the in-memory platform with a script
// of keys, and the screen it shows once the keys are used up.
//
// Keys are written as tmux's send-keys takes them: the names Enter, Escape
// (Esc), Space, BSpace, Up, Down, Left, Right, Home, End, PPage (PgUp),
// NPage (PgDn) and F1 to F10; any other word is typed character by
// character.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tools/screens/screen_image.h"

namespace screen_tools {

// Queues the keys on the platform's script; false, with the reason, when
// the script cannot be read.
bool QueueKeys(platform::HeadlessPlatform& io, std::string_view keys, std::string& error);

struct Shot {
  bool ok = false;
  TextScreen screen{};
  CursorMark cursor;
  std::string error;
};

// Runs the program on a copy of the program directory `run_dir` (its data
// files; the copy is removed afterwards) until it waits for a key after the
// last one. Fails when the program ends or stops first.
Shot TakeShot(const std::filesystem::path& run_dir, std::string_view keys);

// The screen as a backend is first handed it, when the program first looks
// for input, with the cursor then (row and column from 0, its BIOS shape).
struct FirstFrame {
  bool ok = false;
  TextScreen screen{};
  int cursor_row = 0;
  int cursor_column = 0;
  uint16_t cursor_shape = 0;
  std::string error;
};
FirstFrame TakeFirstFrame(const std::filesystem::path& run_dir);

// One picture of a list: "name.png  keys ..." per line, '#' comments.
struct ShotLine {
  std::string picture;
  std::string keys;
};
struct ShotList {
  bool ok = false;
  std::vector<ShotLine> shots;
  std::string error;  // "line N: what is wrong"
};
ShotList ParseShotList(std::string_view text);

// Makes every picture of the list in `dir`, or with `check` compares what
// `dir` holds with what the program shows now, pixel by pixel. The problems
// found, one line each; none when all went well.
std::vector<std::string> MakePictures(const std::filesystem::path& run_dir, const ShotList& list,
                                      const std::filesystem::path& dir, bool check);

}  // namespace screen_tools
