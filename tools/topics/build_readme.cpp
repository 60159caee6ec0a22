// Builds the read-me file VALMREAD.ME from its source.
//   build_readme OUTPUT SOURCE
// Every problem is reported as "file:line: problem"; nothing is written then.
#include "tools/data_file.h"
#include "tools/topics/readme_source.h"

int main(int argc, char** argv) {
  const std::string source = argc > 2 ? argv[2] : "";
  return tools::RunBuilder(argc, argv, 1, 1, "build_readme OUTPUT SOURCE",
                           [&](const std::vector<std::string>& texts, std::string& bytes,
                               std::vector<std::string>& errors) {
                             return topics::BuildReadMe(texts[0], source, bytes, errors);
                           });
}
