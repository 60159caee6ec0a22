// The fixture of a journey through the built program in a real terminal: a
// copy of the program directory in the test's own directory and a tmux
// server of its own; skipped where tmux is missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_pane.h"

namespace valm_test {

class ProgramJourney : public ::testing::Test {
 protected:
  // The program goes into `program_folder` of the test's directory, beside
  // the empty folders `others`.
  ProgramJourney(const std::string& prefix, std::filesystem::path program,
                 std::filesystem::path program_folder, std::vector<std::string> others = {})
      : dir_(prefix),
        program_(std::move(program)),
        program_folder_(std::move(program_folder)),
        others_(std::move(others)) {}

  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    base_ = dir_.path();
    ASSERT_FALSE(base_.empty());
    std::filesystem::create_directories(base_ / program_folder_);
    for (const std::string& other : others_) std::filesystem::create_directories(base_ / other);
    CopyProgramDirectory(base_ / program_folder_, program_);
    tmux_ = std::make_unique<TmuxPane>(base_);
  }

  // Starts `command` and goes past the title and the start-up notice to
  // the main menu, whose screen it leaves in `menu`.
  ::testing::AssertionResult StartAtTheMenu(const std::string& command, std::string& menu) {
    if (!tmux_->Start(command)) return ::testing::AssertionFailure() << "tmux did not start";
    const std::string title = tmux_->WaitForChange("");
    tmux_->Keys("x");
    const std::string notice = tmux_->WaitForChange(title);
    tmux_->Keys("x");
    menu = tmux_->WaitForChange(notice);
    if (menu.find("VALM-ENDED") != std::string::npos)
      return ::testing::AssertionFailure() << "the program ended:\n" << menu;
    return ::testing::AssertionSuccess();
  }

  TempDir dir_;  // outlives tmux_, whose socket it holds
  std::filesystem::path program_;
  std::filesystem::path program_folder_;
  std::vector<std::string> others_;
  std::filesystem::path base_;
  std::unique_ptr<TmuxPane> tmux_;
};

}  // namespace valm_test
