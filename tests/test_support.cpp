#include "tests/test_support.h"

#include <fstream>
#include <iterator>

#include "shell/program_state.h"

namespace valm_test {

ProgramTest::ProgramTest() : io_(std::make_unique<platform::HeadlessPlatform>(dir_.path())) {
  platform::Install(io_.get());
  shell::ResetAllState();
}

ProgramTest::~ProgramTest() { platform::Install(nullptr); }

void ProgramTest::Restart() {
  io_ = std::make_unique<platform::HeadlessPlatform>(dir_.path());
  platform::Install(io_.get());
  shell::ResetAllState();
}

void ProgramTest::CopyDistributed(const std::string& name) const {
  std::filesystem::copy_file(std::filesystem::path(VALM_RUN_DIR) / name, dir_.path() / name,
                             std::filesystem::copy_options::overwrite_existing);
}

void ProgramTest::RunUntilInputEnds(const std::function<void()>& screen) {
  EXPECT_THROW(screen(), platform::ScriptExhausted) << io_->Dump();
}

std::string DistributedBytes(const std::string& name) {
  return ReadFile(std::filesystem::path(VALM_RUN_DIR) / name);
}

}  // namespace valm_test
