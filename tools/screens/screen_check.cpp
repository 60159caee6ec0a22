// Checks a compiled screen library against the cells the program writes:
// valm_screen_check [--language LANGUAGE] VALMOR.HET
// The language names the footer grammar of the edition (English without it).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tools/screens/screen_layout.h"

int main(int argc, char** argv) {
  std::string_view language = "en";
  if (argc == 4 && std::string_view(argv[1]) == "--language") {
    language = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || screen_tools::FooterGrammarOf(language) == nullptr) {
    std::fprintf(stderr, "usage: valm_screen_check [--language en|es] VALMOR.HET\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  if (bytes.size() != screen_tools::kLibraryFileBytes)
    std::fprintf(stderr, "%s: %zu bytes, expected %d\n", argv[1], bytes.size(),
                 screen_tools::kLibraryFileBytes);
  const auto library = screen_tools::ReadLibrary(bytes);
  if (!library.ok) {
    std::fprintf(stderr, "%s: %s\n", argv[1], library.error.c_str());
    return 1;
  }
  const auto problems = screen_tools::CheckLayout(library.pictures, language);
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
  if (!problems.empty() || bytes.size() != screen_tools::kLibraryFileBytes) return 1;
  std::printf("%s: 97 pictures, layout correct\n", argv[1]);
  return 0;
}
