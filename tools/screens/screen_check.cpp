// Checks a compiled screen library, and the project's own pictures with it,
// against the cells the program writes:
// valm_screen_check [--language LANGUAGE] VALMOR.HET [VALMOWN.HET]
// The language names the footer grammar of the edition (English without it).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_file.h"
#include "tools/screens/screen_layout.h"

namespace {

bool ReadBytes(const char* path, std::vector<uint8_t>& bytes) {
  std::string read;
  if (!tools::ReadWholeFile(path, read)) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return false;
  }
  bytes.assign(read.begin(), read.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view language = "en";
  if (argc >= 4 && std::string_view(argv[1]) == "--language") {
    language = argv[2];
    argv += 2;
    argc -= 2;
  }
  if ((argc != 2 && argc != 3) || screen_tools::FooterGrammarOf(language) == nullptr) {
    std::fprintf(stderr, "usage: valm_screen_check [--language en|es] VALMOR.HET [VALMOWN.HET]\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadBytes(argv[1], bytes)) return 1;
  if (bytes.size() != screen_tools::kLibraryFileBytes)
    std::fprintf(stderr, "%s: %zu bytes, expected %d\n", argv[1], bytes.size(),
                 screen_tools::kLibraryFileBytes);
  const auto library = screen_tools::ReadLibrary(bytes);
  if (!library.ok) {
    std::fprintf(stderr, "%s: %s\n", argv[1], library.error.c_str());
    return 1;
  }
  std::vector<screen_tools::Picture> pictures(library.pictures.begin(), library.pictures.end());
  if (argc == 3) {
    std::vector<uint8_t> own_bytes;
    if (!ReadBytes(argv[2], own_bytes)) return 1;
    const auto own = screen_tools::ReadOwnPictures(own_bytes);
    if (!own.ok) {
      std::fprintf(stderr, "%s: %s\n", argv[2], own.error.c_str());
      return 1;
    }
    pictures.insert(pictures.end(), own.pictures.begin(), own.pictures.end());
  }
  const auto problems = screen_tools::CheckLayout(pictures, language);
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
  if (!problems.empty() || bytes.size() != screen_tools::kLibraryFileBytes) return 1;
  std::printf("%s: %zu pictures, layout correct\n", argc == 3 ? "both files" : argv[1],
              pictures.size());
  return 0;
}
