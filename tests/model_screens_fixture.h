// A fixture for the scenario, intervention, year results and year detail
// screens: the synthetic screen library of tests/placed_library.h, whose
// pictures sit where those screens expect them (blank cells, the
// unselected bar colours), a
// settings block as distributed, and a background standing in for the
// main menu. Tests drive a screen with a script and read the cells back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/input.h"
#include "console/screen_library.h"
#include "console/text_screen.h"
#include "model/model_data.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/program_state.h"
#include "tests/placed_library.h"
#include "tests/test_support.h"

namespace valm_test {

// The colour of the background that stands in for the main menu.
inline constexpr uint8_t kBackground = 0x07;

// The settings block as a distributed settings file holds it.
inline void PrepareDistributedSettings() {
  for (int16_t s = 0; s < model::kScenarioCount; ++s) {
    model::SetScenarioDefaults(s == 1 ? 1 : 0, s);
  }
  model::FillReportedCases();
  settings::SetDefaultResultYear(1990);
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
    InstallPlacedLibrary();
    PrepareDistributedSettings();
    // As at start-up: the cursor shape is remembered, then hidden.
    console::SaveCursorShape();
    console::SetCursorShape(platform::kHiddenCursor);
    FillBackground();
  }

  // Replaces the synthetic pictures with the distributed screen library
  // built beside the program; false when it has not been built.
  bool UseDistributedLibrary() {
    const std::filesystem::path built = std::filesystem::path(VALM_RUN_DIR) / "VALMOR.HET";
    if (!std::filesystem::exists(built)) return false;
    CopyDistributed("VALMOR.HET");
    const auto background = Snapshot();
    console::ResetScreenLibrary();
    console::LoadScreenLibrary();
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
  // Of rows, those whose count cells from column all have attribute: where
  // a bar is drawn selected.
  std::vector<int> RowsWith(uint8_t attribute, std::span<const int16_t> rows, int count,
                            int column) const {
    std::vector<int> found;
    for (int row : rows) {
      if (RunHas(attribute, count, row, column)) found.push_back(row);
    }
    return found;
  }
  bool Shown(int entry) const { return console::ScreenShown[static_cast<std::size_t>(entry)] != 0; }
  // Of entries, those that are up.
  std::vector<int> EntriesShown(std::span<const int16_t> entries) const {
    std::vector<int> shown;
    for (int entry : entries) {
      if (Shown(entry)) shown.push_back(entry);
    }
    return shown;
  }
  // Runs a screen on the script so far and checks that it returned by
  // itself and left every cell as it found them.
  template <typename Screen>
  ::testing::AssertionResult LeavesTheScreenAsItWas(Screen screen) {
    const auto before = Snapshot();
    if (!Run(screen)) return ::testing::AssertionFailure() << "the screen still waits\n" << Dump();
    if (Snapshot() != before) {
      return ::testing::AssertionFailure() << "cells changed on leaving\n" << Dump();
    }
    return ::testing::AssertionSuccess();
  }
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
