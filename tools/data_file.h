// Reading a source and writing a built data file, for the builders that run
// at build time. The file is written beside its target and renamed over it,
// so a failed build never leaves a short file that the next build would
// take as up to date.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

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

}  // namespace tools
