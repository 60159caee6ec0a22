// Builds the read-me file VALMREAD.ME from its source.
//   build_readme OUTPUT SOURCE
// Every problem is reported as "file:line: problem"; nothing is written then.
#include <iostream>

#include "tools/data_file.h"
#include "tools/topics/readme_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: build_readme OUTPUT SOURCE\n";
    return 2;
  }
  std::string text;
  if (!tools::ReadWholeFile(argv[2], text)) {
    std::cerr << argv[2] << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> errors;
  std::string bytes;
  if (!topics::BuildReadMe(text, argv[2], bytes, errors)) {
    for (const std::string& e : errors) std::cerr << e << '\n';
    return 1;
  }
  if (!tools::WriteDataFile(argv[1], bytes)) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
