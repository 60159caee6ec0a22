// Builds the topic file VALMOR.SCR from the topic sources.
//   build_topics OUTPUT SOURCE...
// Every problem is reported as "file:line: problem"; nothing is written then.
#include <iostream>

#include "tools/data_file.h"
#include "tools/topics/topic_source.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: build_topics OUTPUT SOURCE...\n";
    return 2;
  }
  std::vector<std::string> errors;
  std::vector<topics::TopicSource> sources;
  for (int k = 2; k < argc; ++k) {
    std::string text;
    if (!tools::ReadWholeFile(argv[k], text)) {
      errors.push_back(std::string(argv[k]) + ": cannot be read");
      continue;
    }
    topics::TopicSource source;
    if (topics::ParseTopicSource(text, argv[k], source, errors)) sources.push_back(source);
  }
  std::string bytes;
  if (errors.empty()) topics::BuildTopicFile(sources, bytes, errors);
  if (errors.empty() && !tools::WriteDataFile(argv[1], bytes)) {
    errors.push_back(std::string(argv[1]) + ": cannot be written");
  }
  for (const std::string& e : errors) std::cerr << e << '\n';
  return errors.empty() ? 0 : 1;
}
