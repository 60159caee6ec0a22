// A synthetic screen library put straight into memory: every entry a blank
// rectangle in one attribute, with its number ("#32") written in its top
// left cells so that a test can see which pictures are up. The entries of
// the entry screen, the calculator, the reader, the installer and the
// documents sit where those screens expect them; the others fill the
// widest geometry their cell count allows, at the top left.
#pragma once

#include <cstdint>
#include <string>

#include "shell/screen_library.h"

namespace valm_test {

struct Placement {
  int16_t entry;
  uint8_t width, height, left, top;
  uint8_t attribute;
};

inline constexpr Placement kPlacements[] = {
    {27, 72, 20, 5, 3, 0x4F},  {31, 45, 4, 18, 1, 0x4E},  {32, 65, 14, 8, 8, 0x5B},
    {33, 48, 12, 17, 1, 0x2F}, {76, 80, 25, 1, 1, 0x17},  {77, 36, 5, 5, 11, 0x30},
    {78, 80, 25, 1, 1, 0x70},  {82, 80, 25, 1, 1, 0x1F},  {86, 78, 3, 2, 22, 0x17},
    {87, 38, 11, 43, 9, 0x1F}, {88, 80, 25, 1, 1, 0x2F},  {90, 37, 9, 22, 9, 0x4F},
    {92, 53, 21, 19, 3, 0x1E}, {93, 32, 7, 25, 10, 0x3F}, {95, 35, 6, 44, 14, 0x5F},
    {96, 42, 5, 20, 11, 0x6F},
};

inline std::string EntryMark(int16_t entry) { return "#" + std::to_string(entry); }

inline void InstallPlacedLibrary() {
  shell::ResetScreenLibrary();
  for (int16_t entry = 0; entry < shell::kScreenCount; ++entry) {
    const int cells = (shell::ScreenLengths[static_cast<std::size_t>(entry)] - 4) / 2;
    Placement place{entry, 0, 0, 1, 1, 0x07};
    for (int width = 80; width >= 1; --width) {
      if (cells % width == 0 && cells / width <= 25) {
        place.width = static_cast<uint8_t>(width);
        place.height = static_cast<uint8_t>(cells / width);
        break;
      }
    }
    for (const Placement& fixed : kPlacements) {
      if (fixed.entry == entry) place = fixed;
    }
    std::vector<uint8_t> image(static_cast<std::size_t>(5 + 2 * cells));
    image[0] = 1;
    image[1] = place.width;
    image[2] = place.height;
    image[3] = place.left;
    image[4] = place.top;
    for (int c = 0; c < cells; ++c) {
      image[static_cast<std::size_t>(5 + 2 * c)] = ' ';
      image[static_cast<std::size_t>(6 + 2 * c)] = place.attribute;
    }
    const std::string mark = EntryMark(entry);
    for (std::size_t i = 0; i < mark.size() && i < place.width; ++i) {
      image[5 + 2 * i] = static_cast<uint8_t>(mark[i]);
    }
    shell::ScreenImage[static_cast<std::size_t>(entry)] = image;
    shell::ScreenSave[static_cast<std::size_t>(entry)] = image;
  }
}

}  // namespace valm_test
