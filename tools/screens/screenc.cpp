// Compiles the picture sources of a directory into the screen library
// file: valm_screenc SOURCE_DIR OUTPUT_FILE
#include <cstdio>
#include <fstream>

#include "tools/screens/screen_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: valm_screenc SOURCE_DIR OUTPUT_FILE\n");
    return 2;
  }
  const auto compiled = screen_tools::CompileSourceDirectory(argv[1]);
  if (!compiled.ok) {
    for (const auto& e : compiled.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  const auto bytes = screen_tools::LibraryBytes(compiled.pictures);
  // Written beside the target and renamed, so a failed build never leaves
  // a short library behind.
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: cannot be replaced\n", argv[2]);
    return 1;
  }
  return 0;
}
