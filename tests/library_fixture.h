// A synthetic screen library for tests that must not depend on the
// pictures: every entry is a solid rectangle of one character and one
// attribute, in a geometry its cell count allows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace valm_test {

struct FixtureEntry {
  uint8_t save_flag = 1;
  uint8_t width = 0, height = 0, left = 1, top = 1;
  uint8_t character = 0;
  uint8_t attribute = 0;
};

// The geometry of each entry: the widest that fits, at the top left,
// characters 'A' + entry % 26 ... and attribute 0x10 + entry % 0x60.
std::vector<FixtureEntry> FixtureEntries();
// The file bytes for the entries (back to back), padded with zeros to
// `padded_size` bytes when that is larger.
std::string LibraryBytes(const std::vector<FixtureEntry>& entries,
                         std::size_t padded_size = 190464);

}  // namespace valm_test
