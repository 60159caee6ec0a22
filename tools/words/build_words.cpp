// Builds the words file VALMOR.MSG from its source.
//   build_words OUTPUT SOURCE [ENGLISH-SOURCE]
// With the English source, SOURCE is a translation and is checked against it.
// Every problem is reported as "file:line: problem"; nothing is written then.
#include <iostream>

#include "tools/data_file.h"
#include "tools/words/words_source.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: build_words OUTPUT SOURCE [ENGLISH-SOURCE]\n";
    return 2;
  }
  std::string text;
  std::string english;
  for (int i = 2; i < argc; ++i) {
    if (!tools::ReadWholeFile(argv[i], i == 2 ? text : english)) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 1;
    }
  }
  std::vector<std::string> errors;
  std::string bytes;
  if (!words::BuildWords(text, english, argv[2], bytes, errors)) {
    for (const std::string& e : errors) std::cerr << e << '\n';
    return 1;
  }
  if (!tools::WriteDataFile(argv[1], bytes)) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
