// Compiles the picture sources of a directory into the screen library
// file: valm_screenc SOURCE_DIR OUTPUT_FILE
#include <cstdio>
#include <string_view>

#include "tools/data_file.h"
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
  if (!tools::WriteDataFile(
          argv[2], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
