// A temporary directory made by mkdtemp and removed with all it holds, and
// the reading of a whole file, shared by every group of tests.
#pragma once

#include <filesystem>
#include <string>

namespace valm_test {

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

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
