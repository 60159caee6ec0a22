// A temporary directory made by mkdtemp and removed with all it holds,
// shared by every group of tests.
#pragma once

#include <filesystem>
#include <string>

namespace valm_test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "valm-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file with the given bytes.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace valm_test
