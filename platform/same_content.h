// Whether two host files hold the same bytes, for the places that refresh
// a copy of a distributed file only when it differs (the launcher, the
// browser edition's start). Header-only, so the launcher uses it without
// linking a layer.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace platform {

// False when either file cannot be read.
inline bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error_a;
  std::error_code error_b;
  if (std::filesystem::file_size(a, error_a) != std::filesystem::file_size(b, error_b) || error_a ||
      error_b) {
    return false;
  }
  std::ifstream in_a(a, std::ios::binary);
  std::ifstream in_b(b, std::ios::binary);
  if (!in_a || !in_b) return false;
  std::vector<char> block_a(1 << 16);
  std::vector<char> block_b(1 << 16);
  while (in_a && in_b) {
    in_a.read(block_a.data(), static_cast<std::streamsize>(block_a.size()));
    in_b.read(block_b.data(), static_cast<std::streamsize>(block_b.size()));
    if (in_a.gcount() != in_b.gcount() ||
        std::memcmp(block_a.data(), block_b.data(), static_cast<std::size_t>(in_a.gcount())) != 0) {
      return false;
    }
  }
  return in_a.eof() && in_b.eof();
}

}  // namespace platform
