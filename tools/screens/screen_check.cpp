// Checks a compiled screen library against the cells the program writes:
// valm_screen_check VALMOR.HET
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/data_file.h"
#include "tools/screens/screen_layout.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: valm_screen_check VALMOR.HET\n");
    return 2;
  }
  std::string read;
  if (!tools::ReadWholeFile(argv[1], read)) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> bytes(read.begin(), read.end());
  if (bytes.size() != screen_tools::kLibraryFileBytes)
    std::fprintf(stderr, "%s: %zu bytes, expected %d\n", argv[1], bytes.size(),
                 screen_tools::kLibraryFileBytes);
  const auto library = screen_tools::ReadLibrary(bytes);
  if (!library.ok) {
    std::fprintf(stderr, "%s: %s\n", argv[1], library.error.c_str());
    return 1;
  }
  const auto problems = screen_tools::CheckLayout(library.pictures);
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
  if (!problems.empty() || bytes.size() != screen_tools::kLibraryFileBytes) return 1;
  std::printf("%s: 97 pictures, layout correct\n", argv[1]);
  return 0;
}
