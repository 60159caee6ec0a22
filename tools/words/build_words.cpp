// Builds the words file VALMOR.MSG from its source.
//   build_words OUTPUT SOURCE [ENGLISH-SOURCE]
// With the English source, SOURCE is a translation and is checked against it.
// Every problem is reported as "file:line: problem"; nothing is written then.
#include "tools/data_file.h"
#include "tools/words/words_source.h"

int main(int argc, char** argv) {
  const std::string source = argc > 2 ? argv[2] : "";
  return tools::RunBuilder(argc, argv, 1, 2, "build_words OUTPUT SOURCE [ENGLISH-SOURCE]",
                           [&](const std::vector<std::string>& texts, std::string& bytes,
                               std::vector<std::string>& errors) {
                             return words::BuildWords(texts[0], texts.size() > 1 ? texts[1] : "",
                                                      source, bytes, errors);
                           });
}
