// Builds the topic file VALMOR.SCR from the topic sources.
//   build_topics OUTPUT SOURCE...
// Every problem is reported as "file:line: problem"; nothing is written then.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/topics/topic_source.h"

namespace {

bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: build_topics OUTPUT SOURCE...\n";
    return 2;
  }
  std::vector<std::string> errors;
  std::vector<topics::TopicSource> sources;
  for (int k = 2; k < argc; ++k) {
    std::string text;
    if (!ReadWhole(argv[k], text)) {
      errors.push_back(std::string(argv[k]) + ": cannot be read");
      continue;
    }
    topics::TopicSource source;
    if (topics::ParseTopicSource(text, argv[k], source, errors)) sources.push_back(source);
  }
  std::string bytes;
  if (errors.empty()) topics::BuildTopicFile(sources, bytes, errors);
  if (errors.empty() && !WriteWhole(argv[1], bytes)) {
    errors.push_back(std::string(argv[1]) + ": cannot be written");
  }
  for (const std::string& e : errors) std::cerr << e << '\n';
  return errors.empty() ? 0 : 1;
}
