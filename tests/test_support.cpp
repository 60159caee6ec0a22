#include "tests/test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/program_state.h"

namespace valm_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "valm-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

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

}  // namespace valm_test
