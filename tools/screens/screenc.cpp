// Compiles the picture sources of a directory into the screen library file,
// or with --own into the file of the project's own pictures:
// valm_screenc [--own] SOURCE_DIR OUTPUT_FILE
#include <cstdio>
#include <string_view>

#include "tools/data_file.h"
#include "tools/screens/screen_source.h"

int main(int argc, char** argv) {
  const bool own = argc == 4 && std::string_view(argv[1]) == "--own";
  if (argc != 3 && !own) {
    std::fprintf(stderr, "usage: valm_screenc [--own] SOURCE_DIR OUTPUT_FILE\n");
    return 2;
  }
  const char* sources = argv[own ? 2 : 1];
  const char* output = argv[own ? 3 : 2];
  std::vector<uint8_t> bytes;
  if (own) {
    const auto compiled = screen_tools::CompileOwnDirectory(sources);
    for (const auto& e : compiled.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!compiled.ok) return 1;
    bytes = screen_tools::OwnPictureBytes(compiled.pictures);
  } else {
    const auto compiled = screen_tools::CompileSourceDirectory(sources);
    for (const auto& e : compiled.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!compiled.ok) return 1;
    bytes = screen_tools::LibraryBytes(compiled.pictures);
  }
  if (!tools::WriteDataFile(
          output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    std::fprintf(stderr, "%s: cannot be written\n", output);
    return 1;
  }
  return 0;
}
