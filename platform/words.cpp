#include "platform/words.h"

#include <fstream>
#include <iterator>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/words_source.h"

namespace platform {

namespace {

WordTable& InForce() {
  static WordTable table = DefaultWords();
  return table;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::optional<WordTable> ParseWords(std::string_view text, int* bad_line) {
  WordTable table;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
    if (key.empty() || value.size() < 2 || value.front() != '"' || value.back() != '"' ||
        table.contains(key)) {
      if (bad_line != nullptr) *bad_line = number;
      return std::nullopt;
    }
    table.emplace(std::string(key), std::string(value.substr(1, value.size() - 2)));
  }
  return table;
}

const WordTable& DefaultWords() {
  static const WordTable table = [] {
    WordTable words = ParseWords(kEnglishWordsSource).value_or(WordTable{});
    // The source is UTF-8; the screen's bytes are code page 437.
    for (auto& [key, value] : words) {
      std::u32string code_points;
      if (!DecodeUtf8(value, code_points)) continue;
      std::string bytes;
      for (char32_t c : code_points)
        bytes.push_back(static_cast<char>(UnicodeToCp437(c).value_or('?')));
      value = std::move(bytes);
    }
    return words;
  }();
  return table;
}

void LoadWords(const std::filesystem::path& file) {
  WordTable table = DefaultWords();
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (std::optional<WordTable> read = ParseWords(text)) {
    for (auto& [key, value] : *read) table[key] = std::move(value);
  }
  InForce() = std::move(table);
}

const std::string& Word(std::string_view key) {
  WordTable& table = InForce();
  auto found = table.find(key);
  if (found == table.end()) found = table.emplace(std::string(key), std::string(key)).first;
  return found->second;
}

std::string FillWord(std::string_view key,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string text(Word(key));
  for (const auto& [name, value] : values) {
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap for a
    // literal + std::string (-Wrestrict, GCC bug 105329).
    std::string mark = "{";
    mark += name;
    mark += '}';
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

std::string RunTimeErrorReport(int code, std::string_view what) {
  const char* name = code == kFileNotFound     ? "error.file-not-found"
                     : code == kDiskReadError  ? "error.disk-read"
                     : code == kDiskWriteError ? "error.disk-write"
                     : code == kOutOfMemory    ? "error.out-of-memory"
                                               : "error.other";
  return FillWord("error.report",
                  {{"code", std::to_string(code)}, {"name", Word(name)}, {"what", what}});
}

}  // namespace platform
