// The screen library: the 97 stored pictures of VALMOR.HET, loaded once,
// and ShowScreen, which puts them up and takes them down; and the project's
// own pictures of VALMOWN.HET (entries 97 on), which it paints.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "console/text_screen.h"

namespace console {

inline constexpr int kScreenCount = 97;
inline constexpr int kChunkBytes = 2048;
// No picture, for the cells of tables of entries that have none; ShowScreen
// does nothing with it.
inline constexpr int16_t kNoEntry = -1;

// Length in bytes minus one of every entry: the only thing that divides
// the file into entries.
extern const std::array<int16_t, kScreenCount> ScreenLengths;

enum ShowMode : uint8_t {
  Show = 0,
  Hide = 1,
  Toggle = 2,
  Paint = 3,
  ShowOverScreen = 4,
  HideOverScreen = 5,
};

// Entry bytes: save flag, width, height, left, top, then the cells.
extern std::array<std::vector<uint8_t>, kScreenCount> ScreenImage;
extern std::array<std::vector<uint8_t>, kScreenCount> ScreenSave;
extern std::array<uint8_t, kScreenCount> ScreenShown;
// The screen under the one window up with ShowOverScreen; used by those
// modes only (a screen that saves the whole screen keeps its own copy).
extern WholeScreen FullScreenSave;

// Reads "valmor.het" from the current directory, showing entry 0 from the
// first two chunks. A missing or short file stops the program with a
// run-time error.
void LoadScreenLibrary();
// The same with another table of lengths, for libraries of other layouts.
void LoadScreenLibrary(const std::array<int16_t, kScreenCount>& lengths);
// The project's own pictures, entry kFirstOwnPicture first.
extern std::vector<std::vector<uint8_t>> OwnImage;

// Reads "valmown.het" from the current directory: entries back to back, each
// as long as its header says, exactly kOwnPictureCount of them. False, with
// none kept, when the file is missing, short or holds another count: the
// screens that use them then do not open.
bool LoadOwnPictures();
bool OwnPicturesLoaded();

// The library's entries with any mode; the project's own with Paint only
// (their screens keep their own copy of the screen under them).
void ShowScreen(int16_t entry, uint8_t mode);
// Takes down, in order, every entry of a table that may be up (mode Hide
// or HideOverScreen): the windows a screen closes before each input.
void HideScreens(std::span<const int16_t> entries, uint8_t mode);

void ResetScreenLibrary();

}  // namespace console
