// Builds the read-me file VALMREAD.ME from its source.
//   build_readme OUTPUT SOURCE
// Every problem is reported as "file:line: problem"; nothing is written then.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/topics/readme_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: build_readme OUTPUT SOURCE\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << argv[2] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::vector<std::string> errors;
  std::string bytes;
  if (!topics::BuildReadMe(all.str(), argv[2], bytes, errors)) {
    for (const std::string& e : errors) std::cerr << e << '\n';
    return 1;
  }
  const std::filesystem::path temp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << argv[1] << ": cannot be written\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, argv[1], error);
  if (error) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
