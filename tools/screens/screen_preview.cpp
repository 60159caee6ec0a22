// Renders screen-library pictures, or a 4000-byte screen dump, to a PNG in
// the colours of a VGA text screen with the VGA font.
//
//   valm_screen_preview VALMOR.HET OUT.png ENTRY [ENTRY...]
//       paints the entries in order over a black screen (e.g. "0 52" for the
//       title page, "75 1" for the scenario screen over the main menu)
//   valm_screen_preview --dump SCREEN.BIN OUT.png
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/data_file.h"
#include "tools/screens/screen_image.h"
#include "tools/screens/screen_source.h"

namespace {

// The file's bytes; none when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::string bytes;
  if (!tools::ReadWholeFile(path, bytes)) return {};
  return {bytes.begin(), bytes.end()};
}

int Usage() {
  std::fprintf(stderr,
               "usage: valm_screen_preview VALMOR.HET OUT.png ENTRY...\n"
               "       valm_screen_preview --dump SCREEN.BIN OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::array<uint8_t, 4000> screen{};
  for (size_t i = 1; i < screen.size(); i += 2) screen[i] = 0x07;

  if (args.size() == 3 && args[0] == "--dump") {
    const auto dump = ReadFile(args[1]);
    if (dump.size() != screen.size()) {
      std::fprintf(stderr, "%s: a screen dump is 4000 bytes\n", args[1].c_str());
      return 1;
    }
    std::copy(dump.begin(), dump.end(), screen.begin());
    args.erase(args.begin());
  } else if (args.size() >= 3) {
    const auto library = screen_tools::ReadLibrary(ReadFile(args[0]));
    if (!library.ok) {
      std::fprintf(stderr, "%s: %s\n", args[0].c_str(), library.error.c_str());
      return 1;
    }
    for (size_t k = 2; k < args.size(); ++k) {
      int entry = -1;
      try {
        entry = std::stoi(args[k]);
      } catch (...) {
      }
      if (entry < 0 || entry >= screen_tools::kEntryCount) return Usage();
      const auto& p = library.pictures[static_cast<size_t>(entry)];
      for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
          const int r = p.top + row, c = p.left + col;
          if (r > 25 || c > 80) continue;
          const size_t at = static_cast<size_t>(((r - 1) * 80 + (c - 1)) * 2);
          screen[at] = p.Char(c, r);
          screen[at + 1] = p.Attr(c, r);
        }
    }
  } else {
    return Usage();
  }
  if (!screen_tools::WriteImagePng(args[1], screen_tools::RenderScreen(screen))) {
    std::fprintf(stderr, "%s: cannot be written\n", args[1].c_str());
    return 1;
  }
  return 0;
}
