// Screenshots of the running program, drawn as a VGA shows them.
//
//   valm_screenshot RUN_DIR OUT.png [KEY...]
//       the program of the program directory RUN_DIR, run on the keys (as
//       tmux's send-keys takes them), and the screen it then shows
//   valm_screenshot --text RUN_DIR [KEY...]
//       the same screen as 25 lines of text (code page 437 as UTF-8), to
//       find the keys that lead to a picture
//   valm_screenshot --all RUN_DIR SHOTS.txt DIR
//       every picture of the list SHOTS.txt ("name.png keys..." per line)
//       into DIR
//   valm_screenshot --check RUN_DIR SHOTS.txt DIR
//       whether every picture in DIR shows what the program shows now
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tools/data_file.h"
#include "tools/screens/screen_image.h"
#include "tools/screens/screenshot.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: valm_screenshot RUN_DIR OUT.png [KEY...]\n"
               "       valm_screenshot --text RUN_DIR [KEY...]\n"
               "       valm_screenshot --all RUN_DIR SHOTS.txt DIR\n"
               "       valm_screenshot --check RUN_DIR SHOTS.txt DIR\n");
  return 2;
}

bool Render(const std::string& run_dir, const std::string& keys, std::vector<uint8_t>& pixels,
            const std::string& picture) {
  const auto shot = screen_tools::TakeShot(run_dir, keys);
  if (!shot.ok) {
    std::fprintf(stderr, "%s: %s\n", picture.c_str(), shot.error.c_str());
    return false;
  }
  pixels = screen_tools::RenderScreen(shot.screen, shot.cursor);
  return true;
}

int List(bool check, const std::string& run_dir, const std::string& list_path,
         const std::string& dir) {
  std::string text;
  if (!tools::ReadWholeFile(list_path, text)) {
    std::fprintf(stderr, "%s: cannot be read\n", list_path.c_str());
    return 1;
  }
  const auto list = screen_tools::ParseShotList(text);
  if (!list.ok) {
    std::fprintf(stderr, "%s: %s\n", list_path.c_str(), list.error.c_str());
    return 1;
  }
  const auto problems = screen_tools::MakePictures(run_dir, list, dir, check);
  for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
  if (check && !problems.empty())
    std::fprintf(stderr, "remake the pictures with docs/screens/make-pictures.sh BUILD_DIR\n");
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && (args[0] == "--all" || args[0] == "--check"))
    return List(args[0] == "--check", args[1], args[2], args[3]);
  if (args.size() >= 2 && args[0] == "--text") {
    std::string keys;
    for (size_t k = 2; k < args.size(); ++k) keys += args[k] + " ";
    const auto shot = screen_tools::TakeShot(args[1], keys);
    if (!shot.ok) {
      std::fprintf(stderr, "%s\n", shot.error.c_str());
      return 1;
    }
    for (int row = 0; row < 25; ++row) {
      std::string line;
      for (int col = 0; col < 80; ++col)
        platform::AppendUtf8(
            line, platform::Cp437ToUnicode(shot.screen[static_cast<size_t>((row * 80 + col) * 2)]));
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (args.size() < 2 || args[0].starts_with("--")) return Usage();
  std::string keys;
  for (size_t k = 2; k < args.size(); ++k) keys += args[k] + " ";
  std::vector<uint8_t> pixels;
  if (!Render(args[0], keys, pixels, args[1])) return 1;
  if (!screen_tools::WriteImagePng(args[1], pixels)) {
    std::fprintf(stderr, "%s: cannot be written\n", args[1].c_str());
    return 1;
  }
  return 0;
}
