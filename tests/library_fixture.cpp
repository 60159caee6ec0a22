#include "tests/library_fixture.h"

#include "console/screen_library.h"

namespace valm_test {

std::vector<FixtureEntry> FixtureEntries() {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < console::kScreenCount; ++i) {
    int cells = (console::ScreenLengths[static_cast<std::size_t>(i)] - 4) / 2;
    FixtureEntry e;
    for (int w = 80; w >= 1; --w) {
      if (cells % w == 0 && cells / w <= 25) {
        e.width = static_cast<uint8_t>(w);
        e.height = static_cast<uint8_t>(cells / w);
        break;
      }
    }
    e.character = static_cast<uint8_t>('A' + i % 26);
    e.attribute = static_cast<uint8_t>(0x10 + i % 0x60);
    entries.push_back(e);
  }
  return entries;
}

std::string LibraryBytes(const std::vector<FixtureEntry>& entries, std::size_t padded_size) {
  std::string bytes;
  for (const FixtureEntry& e : entries) {
    bytes.push_back(static_cast<char>(e.save_flag));
    bytes.push_back(static_cast<char>(e.width));
    bytes.push_back(static_cast<char>(e.height));
    bytes.push_back(static_cast<char>(e.left));
    bytes.push_back(static_cast<char>(e.top));
    for (int c = 0; c < e.width * e.height; ++c) {
      bytes.push_back(static_cast<char>(e.character));
      bytes.push_back(static_cast<char>(e.attribute));
    }
  }
  if (bytes.size() < padded_size) bytes.resize(padded_size, '\0');
  return bytes;
}

}  // namespace valm_test
