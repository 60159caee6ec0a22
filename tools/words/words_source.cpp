#include "tools/words/words_source.h"

#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "platform/words.h"

namespace words {

namespace {

// The line of a key in the source, for the messages.
int LineOf(std::string_view source, std::string_view key) {
  int line = 1;
  for (std::size_t at = 0; at < source.size(); ++line) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(at, end - at);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.starts_with(key) &&
        text.substr(key.size()).find_first_not_of(' ') == text.substr(key.size()).find('=')) {
      return line;
    }
    at = end + 1;
  }
  return 0;
}

}  // namespace

bool BuildWords(std::string_view source, std::string_view english, const std::string& name,
                std::string& bytes, std::vector<std::string>& errors) {
  const std::size_t errors_before = errors.size();
  int bad = 0;
  const std::optional<platform::WordTable> table = platform::ParseWords(source, &bad);
  if (!table) {
    errors.push_back(name + ":" + std::to_string(bad) +
                     ": not a line key = \"text\", or a key twice");
    return false;
  }
  std::optional<platform::WordTable> reference;
  if (!english.empty()) {
    reference = platform::ParseWords(english);
    if (!reference) {
      errors.push_back(name + ": the English words cannot be read");
      return false;
    }
  }
  auto problem = [&](std::string_view key, const std::string& what) {
    errors.push_back(name + ":" + std::to_string(LineOf(source, key)) + ": " + what);
  };
  bytes.clear();
  for (const auto& [key, value] : *table) {
    std::u32string code_points;
    if (!platform::DecodeUtf8(value, code_points)) {
      problem(key, "not UTF-8");
      continue;
    }
    std::string text;
    for (char32_t c : code_points) {
      const std::optional<uint8_t> byte = platform::UnicodeToCp437(c);
      if (!byte || *byte < 0x20) {
        char code[12];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        problem(key, std::string("a character that code page 437 lacks, ") + code);
        break;
      }
      text.push_back(static_cast<char>(*byte));
    }
    if (reference) {
      const auto english_value = reference->find(key);
      if (english_value == reference->end()) {
        problem(key, key + " is not an English key");
      } else if (key.starts_with("installer.") &&
                 code_points.size() > english_value->second.size()) {
        problem(key, key + " is longer than its English text (" +
                         std::to_string(english_value->second.size()) + " cells)");
      }
    }
    bytes += key + " = \"" + text + "\"\r\n";
  }
  if (reference) {
    for (const auto& [key, value] : *reference) {
      if (!table->contains(key)) errors.push_back(name + ": " + key + " is missing");
    }
  }
  return errors.size() == errors_before;
}

}  // namespace words
