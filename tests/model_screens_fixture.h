// A fixture for the scenario, intervention, year results and year detail
// screens: a synthetic screen library in memory whose pictures sit where
// those screens expect them (blank cells, the unselected bar colours), a
// settings block as distributed, and a background standing in for the
// main menu. Tests drive a screen with a script and read the cells back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/input.h"
#include "console/settings.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "platform/headless/headless_platform.h"
#include "shell/program_state.h"
#include "shell/screen_library.h"
#include "tests/test_support.h"

namespace valm_test {

struct ModelScreenPlacement {
  int16_t entry;
  uint8_t width, height, left, top;
  uint8_t attribute;
};

// Colours the screens' value cells and fields take in the synthetic
// pictures; the bar runs carry the unselected bar colour.
inline constexpr uint8_t kFormBar = 0x4B;
inline constexpr uint8_t kFormValue = 0x4F;
inline constexpr uint8_t kFormField = 0x70;
inline constexpr uint8_t kResultsFrame = 0x1B;
inline constexpr uint8_t kResultsValue = 0x1E;
inline constexpr uint8_t kButtonOn = 0x4E;
inline constexpr uint8_t kGridFrame = 0x3F;
inline constexpr uint8_t kGridCell = 0x1E;
inline constexpr uint8_t kBackground = 0x07;

inline constexpr ModelScreenPlacement kModelScreenPlacements[] = {
    {1, 68, 25, 13, 1, kFormBar},      {2, 65, 25, 8, 1, kResultsFrame},
    {55, 65, 25, 8, 1, kResultsFrame}, {3, 12, 2, 9, 21, kButtonOn},
    {4, 12, 2, 22, 21, kButtonOn},     {6, 11, 2, 35, 21, kButtonOn},
    {53, 12, 2, 47, 21, kButtonOn},    {5, 12, 2, 60, 21, kButtonOn},
    {54, 70, 20, 6, 6, kGridFrame},    {71, 66, 10, 8, 1, 0x2F},
    {68, 56, 13, 13, 12, 0x5F},        {69, 56, 13, 13, 12, 0x5F},
    {70, 56, 13, 13, 12, 0x5F},        {42, 48, 6, 17, 20, 0x6F},
    {44, 54, 6, 14, 20, 0x6F},         {94, 37, 9, 22, 9, 0x4F},
};

// The entry's number ("#54") in the top left cells of its picture.
inline std::string ModelEntryMark(int16_t entry) { return "#" + std::to_string(entry); }

inline void SetModelPictureCell(std::vector<uint8_t>& image, const ModelScreenPlacement& p,
                                int column, int row, uint8_t character, uint8_t attribute) {
  if (column < p.left || column >= p.left + p.width || row < p.top || row >= p.top + p.height) {
    return;
  }
  std::size_t cell = static_cast<std::size_t>((row - p.top) * p.width + (column - p.left));
  image[5 + 2 * cell] = character;
  image[6 + 2 * cell] = attribute;
}

// Gives the value cells and fields of the form, the results frame and the
// grid their own colours.
inline void ColourModelFields(std::vector<uint8_t>& image, const ModelScreenPlacement& p) {
  auto fill = [&](int from, int to, int row, uint8_t attribute) {
    for (int c = from; c <= to; ++c) SetModelPictureCell(image, p, c, row, ' ', attribute);
  };
  if (p.entry == 1) {
    for (int row : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 21}) {
      fill(57, 69, row, kFormValue);
      fill(70, 79, row, kFormField);
    }
  } else if (p.entry == 2 || p.entry == 55) {
    for (int row = 2; row <= 24; ++row) fill(50, 68, row, kResultsValue);
    fill(36, 39, 23, kFormField);
  } else if (p.entry == 54) {
    for (int row = 8; row <= 24; ++row) {
      if (row == 13 || row == 19) continue;
      fill(34, 37, row, kGridCell);
      fill(47, 51, row, kGridCell);
      fill(60, 63, row, kGridCell);
    }
  }
}

inline void InstallModelScreenLibrary() {
  shell::ResetScreenLibrary();
  for (int16_t entry = 0; entry < shell::kScreenCount; ++entry) {
    const int cells = (shell::ScreenLengths[static_cast<std::size_t>(entry)] - 4) / 2;
    ModelScreenPlacement place{entry, 0, 0, 1, 1, static_cast<uint8_t>(0x20 + entry % 0x50)};
    for (int width = 80; width >= 1; --width) {
      if (cells % width == 0 && cells / width <= 25) {
        place.width = static_cast<uint8_t>(width);
        place.height = static_cast<uint8_t>(cells / width);
        break;
      }
    }
    for (const ModelScreenPlacement& fixed : kModelScreenPlacements) {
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
    const std::string mark = ModelEntryMark(entry);
    for (std::size_t i = 0; i < mark.size() && i < place.width; ++i) {
      image[5 + 2 * i] = static_cast<uint8_t>(mark[i]);
    }
    ColourModelFields(image, place);
    shell::ScreenImage[static_cast<std::size_t>(entry)] = image;
    shell::ScreenSave[static_cast<std::size_t>(entry)] = image;
  }
}

// The synthetic library as the bytes of a VALMOR.HET, for runs of the
// whole program.
inline std::string ModelScreenLibraryBytes() {
  std::string bytes;
  for (const auto& image : shell::ScreenImage) bytes.append(image.begin(), image.end());
  bytes.resize(93 * 2048, '\0');
  return bytes;
}

// The settings block as a distributed settings file holds it.
inline void PrepareDistributedSettings() {
  for (int16_t s = 0; s < model::kScenarioCount; ++s) {
    model::SetScenarioDefaults(s == 1 ? 1 : 0, s);
  }
  model::FillReportedCases();
  console::SetDefaultResultYear(1990);
}

class ModelScreenTest : public ProgramTest {
 protected:
  ModelScreenTest() { Restart(); }

  // A fresh program over the same drive: a new platform (screen, script,
  // mouse and cursor as at power-on), all state reset, the synthetic
  // library, the distributed settings and the background. A screen that a
  // script left waiting cannot be resumed, so a test that looks at a later
  // moment restarts and replays the longer script.
  void Restart() { Restart(std::make_unique<platform::HeadlessPlatform>(dir_.path())); }
  void Restart(std::unique_ptr<platform::HeadlessPlatform> fresh) {
    io_ = std::move(fresh);
    platform::Install(io_.get());
    shell::ResetAllState();
    InstallModelScreenLibrary();
    PrepareDistributedSettings();
    // As at start-up: the cursor shape is remembered, then hidden.
    console::SaveCursorShape();
    console::SetCursorShape(console::kCursorHidden);
    FillBackground();
  }

  // Replaces the synthetic pictures with the distributed screen library
  // built beside the program; false when it has not been built.
  bool UseDistributedLibrary() {
    const std::filesystem::path built = std::filesystem::path(VALM_RUN_DIR) / "VALMOR.HET";
    if (!std::filesystem::exists(built)) return false;
    CopyDistributed("VALMOR.HET");
    const auto background = Snapshot();
    shell::ResetScreenLibrary();
    shell::LoadScreenLibrary();
    std::copy(background.begin(), background.end(), io_->Screen().begin());
    return true;
  }

  // A patterned background that stands in for the main menu.
  void FillBackground() {
    auto& screen = io_->Screen();
    for (std::size_t i = 0; i < screen.size(); i += 2) {
      screen[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
      screen[i + 1] = kBackground;
    }
  }

  // Runs a screen on the script so far. When the script runs out while the
  // screen waits, the screen is left as it stands, for the test to read;
  // returns whether the screen returned by itself.
  template <typename Screen>
  bool Run(Screen screen) {
    try {
      screen();
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }

  std::string Text(int column, int row, int length) const { return io_->Text(column, row, length); }
  uint8_t Attr(int column, int row) const { return io_->Attr(column, row); }
  // Whether every one of count cells from (row, column) has attribute.
  bool RunHas(uint8_t attribute, int count, int row, int column) const {
    for (int i = 0; i < count; ++i) {
      if (Attr(column + i, row) != attribute) return false;
    }
    return true;
  }
  bool Shown(int entry) const { return shell::ScreenShown[static_cast<std::size_t>(entry)] != 0; }
  std::array<uint8_t, 4000> Snapshot() const {
    std::array<uint8_t, 4000> copy{};
    std::copy(io_->Screen().begin(), io_->Screen().end(), copy.begin());
    return copy;
  }
  std::string Dump() const { return io_->Dump(); }
  platform::HeadlessPlatform& Script() { return *io_; }
};

// A typed text as part of a test name, which takes only letters, digits
// and underscores: "0,4" gives 0comma4, "" gives empty.
inline std::string TypedName(const std::string& typed) {
  if (typed.empty()) return "empty";
  std::string name;
  for (char c : typed) {
    if (c == ',') {
      name += "comma";
    } else if (c == '.') {
      name += "point";
    } else if (c == '-') {
      name += "minus";
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      name += c;
    } else {
      name += '_';
    }
  }
  return name;
}

// Whether the distributed screen library has been built beside the program.
inline bool DistributedLibraryBuilt() {
  return std::filesystem::exists(std::filesystem::path(VALM_RUN_DIR) / "VALMOR.HET");
}

}  // namespace valm_test
