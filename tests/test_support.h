// A headless program: a fresh temporary directory as drive A (the current
// drive), the in-memory platform installed, and all global state reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"

namespace valm_test {

// The bytes of a distributed data file from the built program directory.
std::string DistributedBytes(const std::string& name);

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;
  // Copies a distributed data file (VALMOR.HET, VALMOR.DTA, ...) from the
  // built program directory into drive A.
  void CopyDistributed(const std::string& name) const;
  // A new run of the program on the same directory: a fresh platform
  // (screen, script, mouse) and all global state reset.
  void Restart();
  // Runs a screen until the scripted input runs out, leaving the screen as
  // it was at that moment.
  void RunUntilInputEnds(const std::function<void()>& screen);

  TempDir dir_;
  std::unique_ptr<platform::HeadlessPlatform> io_;
};

}  // namespace valm_test
