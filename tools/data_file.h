// Reading a source and writing a built data file, for the builders that run
// at build time. The file is written beside its target and renamed over it,
// so a failed build never leaves a short file that the next build would
// take as up to date.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tools {

inline bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

inline bool WriteDataFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temp = path.string() + ".tmp";
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    written = !out.fail();
  }
  std::error_code error;
  if (written) std::filesystem::rename(temp, path, error);
  if (!written || error) {
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

// The main of a builder "NAME OUTPUT SOURCE...": reads the sources (between
// min and max of them), builds the file's bytes from their texts and writes
// it; each problem goes to stderr and nothing is written then.
using Build = std::function<bool(const std::vector<std::string>& texts, std::string& bytes,
                                 std::vector<std::string>& errors)>;
inline int RunBuilder(int argc, char** argv, int min_sources, int max_sources, const char* usage,
                      const Build& build) {
  const int sources = argc - 2;
  if (sources < min_sources || sources > max_sources) {
    std::cerr << "usage: " << usage << '\n';
    return 2;
  }
  std::vector<std::string> texts(static_cast<std::size_t>(sources));
  for (int i = 0; i < sources; ++i) {
    if (!ReadWholeFile(argv[i + 2], texts[static_cast<std::size_t>(i)])) {
      std::cerr << argv[i + 2] << ": cannot be read\n";
      return 1;
    }
  }
  std::vector<std::string> errors;
  std::string bytes;
  if (!build(texts, bytes, errors)) {
    for (const std::string& e : errors) std::cerr << e << '\n';
    return 1;
  }
  if (!WriteDataFile(argv[1], bytes)) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
