// The read-me file from its source. The program prints each line behind a
// left margin of 8 blanks and ends it with a line feed, all cut to 80
// characters, so a line of more than 71 characters would lose its line feed.
// The source is UTF-8, the file code page 437 (the printer's characters, so
// a translation keeps its accents) with LF line ends: a carriage return left
// in a line would count as a character and, on a line of 71, push the line
// feed out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace topics {

inline constexpr int kReadMeLineWidth = 71;

// Checks the source and gives the file's bytes: trailing blanks and a
// carriage return before each line feed are dropped, and the last line ends
// with a line feed. Appends "file:line: problem" to errors; true when none.
inline bool BuildReadMe(std::string_view text, const std::string& file, std::string& bytes,
                        std::vector<std::string>& errors) {
  const std::size_t errors_before = errors.size();
  bytes.clear();
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    const std::string where = file + ":" + std::to_string(number);
    std::u32string code_points;
    if (!platform::DecodeUtf8(line, code_points)) {
      errors.push_back(where + ": not UTF-8");
      continue;
    }
    std::string printed;
    for (char32_t c : code_points) {
      const auto byte = c < 0x20 || c == 0x7F ? std::nullopt : platform::UnicodeToCp437(c);
      if (!byte) {
        char code[12];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        errors.push_back(where + ": " + code + " is not a printable code-page-437 character" +
                         (c == '\t' ? " (a tab; use blanks)" : ""));
        break;
      }
      printed.push_back(static_cast<char>(*byte));
    }
    if (printed.size() > static_cast<std::size_t>(kReadMeLineWidth)) {
      errors.push_back(where + ": line is " + std::to_string(printed.size()) +
                       " characters, at most " + std::to_string(kReadMeLineWidth) +
                       " print with their line feed");
    }
    bytes.append(printed);
    bytes.push_back('\n');
  }
  return errors.size() == errors_before;
}

}  // namespace topics
