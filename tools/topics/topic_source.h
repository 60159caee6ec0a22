// Sources of the information pages and their topic file.
//
// A topic source is UTF-8 text, one file per topic, laid out as the pages
// look on the screen:
//
//   @topic MATH            which topic the file holds (its key)
//   @page 17               a page, with its record number in the topic file
//   ...                    up to 25 lines of the left column
//   @right
//   ...                    up to 24 lines of the right column
//   @figure TotalNewCases 1985 13,848
//                          a model figure quoted on this page: the series,
//                          the year and the text as the page shows it
//   @milestone 2 1990      a milestone year quoted on this page: the event
//                          code the projection marks that year with
//   @note ...              a remark for the reviewer, not part of the page
//
// Every other line is page text: at most 39 characters, each with a glyph in
// code page 437. Trailing blanks and trailing empty lines of a column do not
// count. The topic file is 44 records of 1911 bytes, one page each: 49 lines
// of 39 characters, blank-padded, lines 1 to 25 the left column and lines 26
// to 49 the right column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/topic_file.h"
#include "platform/cp437.h"

namespace topics {

inline constexpr int kLineWidth = 39;
inline constexpr int kLeftLines = 25;
inline constexpr int kRightLines = 24;
inline constexpr int kPageLines = kLeftLines + kRightLines;
inline constexpr int kRecordBytes = kPageLines * kLineWidth;  // 1911
inline constexpr int kRecordCount = 44;

// The reader's topics and the records each one owns.
struct TopicRange {
  std::string_view key;
  int first;
  int last;
};
// The reader's own table, so that the builder and the reader cannot disagree.
inline constexpr std::array<TopicRange, formats::kTopics.size()> kTopicRanges = [] {
  std::array<TopicRange, formats::kTopics.size()> ranges{};
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    ranges[k] = {formats::kTopics[k].key, formats::kTopics[k].first_record,
                 formats::kTopics[k].last_record};
  }
  return ranges;
}();
static_assert(kRecordBytes == formats::kTopicRecordBytes);

// A model figure that a page quotes. A milestone is the series "YearEvent"
// with the event code as its text; the page shows its year.
struct Figure {
  std::string series;
  int year = 0;
  std::string text;   // as the page shows it, e.g. "13,848" or "0.86"
  std::string shown;  // what the page must show: the text, or a milestone's year
  std::string where;  // "file:line" of its declaration
};

struct Page {
  int record = 0;
  std::vector<std::string> left;  // UTF-8 lines, as written
  std::vector<std::string> right;
  std::vector<Figure> figures;
  std::string where;  // "file:line" of the page marker
};

struct TopicSource {
  int topic = -1;  // index into kTopicRanges
  std::vector<Page> pages;
};

namespace detail {

inline std::string Where(const std::string& file, int line) {
  return file + ":" + std::to_string(line);
}

inline std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

inline void DropTrailingEmpty(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// The directive's word and the rest after one blank.
inline std::pair<std::string_view, std::string_view> SplitDirective(std::string_view line) {
  line.remove_prefix(1);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  std::string_view rest = line.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return {line.substr(0, blank), rest};
}

// A whole number of up to 6 digits, or -1.
inline int ParseInt(std::string_view s) {
  if (s.empty() || s.size() > 6) return -1;
  int v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return -1;
    v = v * 10 + (ch - '0');
  }
  return v;
}

// Checks one page line; the message names what is wrong.
inline std::optional<std::string> LineProblem(std::string_view line) {
  std::u32string chars;
  if (!platform::DecodeUtf8(line, chars)) return "not valid UTF-8";
  for (char32_t c : chars) {
    if (c == U'\t') return "a tab; use blanks";
    if (!platform::UnicodeToCp437(c)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return std::string("character ") + code + " has no code page 437 glyph";
    }
  }
  if (chars.size() > static_cast<std::size_t>(kLineWidth)) {
    return "line is " + std::to_string(chars.size()) + " characters, at most " +
           std::to_string(kLineWidth) + " fit";
  }
  return std::nullopt;
}

inline void CheckColumn(const Page& page, const std::vector<std::string>& lines, int limit,
                        const char* name, std::vector<std::string>& errors) {
  if (static_cast<int>(lines.size()) > limit) {
    errors.push_back(page.where + ": " + name + " column of page " + std::to_string(page.record) +
                     " has " + std::to_string(lines.size()) + " lines, at most " +
                     std::to_string(limit) + " fit");
  }
}

inline bool PageShows(const Page& page, std::string_view text) {
  for (const auto* column : {&page.left, &page.right}) {
    for (const std::string& line : *column) {
      if (line.find(text) != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace detail

// Reads one topic source. Appends a "file:line: problem" message to errors
// for everything that would not fit or not show; returns true when none.
inline bool ParseTopicSource(std::string_view text, const std::string& file, TopicSource& out,
                             std::vector<std::string>& errors) {
  const std::size_t errors_before = errors.size();
  out = TopicSource{};
  Page* page = nullptr;
  bool in_right = false;
  int topic_line = 0;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = detail::TrimRight(text.substr(start, end - start));
    start = end + 1;
    ++number;
    const std::string where = detail::Where(file, number);

    if (!raw.empty() && raw.front() == '@') {
      const auto [word, rest] = detail::SplitDirective(raw);
      if (word == "note") continue;
      if (word == "topic") {
        if (out.topic >= 0) {
          errors.push_back(where + ": a second @topic; one topic per file");
          continue;
        }
        for (std::size_t k = 0; k < kTopicRanges.size(); ++k) {
          if (kTopicRanges[k].key == rest) out.topic = static_cast<int>(k);
        }
        if (out.topic < 0) {
          errors.push_back(where + ": unknown topic \"" + std::string(rest) + "\"");
          return false;
        }
        topic_line = number;
      } else if (word == "page") {
        if (out.topic < 0) {
          errors.push_back(where + ": @page before @topic");
          return false;
        }
        const TopicRange& range = kTopicRanges[static_cast<std::size_t>(out.topic)];
        const int expected = range.first + static_cast<int>(out.pages.size());
        const int record = detail::ParseInt(rest);
        if (record < 0) {
          errors.push_back(where + ": @page needs the record number (" + std::to_string(expected) +
                           ")");
        } else if (record != expected) {
          errors.push_back(where + ": page is record " + std::to_string(record) + ", but the " +
                           std::to_string(out.pages.size() + 1) + ". page of " +
                           std::string(range.key) + " is record " + std::to_string(expected));
        }
        out.pages.push_back(Page{});
        page = &out.pages.back();
        page->record = expected;
        page->where = where;
        in_right = false;
      } else if (word == "right") {
        if (page == nullptr || in_right) {
          errors.push_back(where + ": @right outside a left column");
        }
        in_right = true;
      } else if (word == "figure") {
        const std::size_t b1 = rest.find(' ');
        const std::size_t b2 = b1 == std::string_view::npos ? b1 : rest.find(' ', b1 + 1);
        const int year =
            b2 == std::string_view::npos ? -1 : detail::ParseInt(rest.substr(b1 + 1, b2 - b1 - 1));
        if (page == nullptr || year < 0) {
          errors.push_back(where + ": @figure needs a page, then SERIES YEAR TEXT");
          continue;
        }
        const std::string figure_text(rest.substr(b2 + 1));
        page->figures.push_back(
            Figure{std::string(rest.substr(0, b1)), year, figure_text, figure_text, where});
      } else if (word == "milestone") {
        const std::size_t blank = rest.find(' ');
        const int code = detail::ParseInt(rest.substr(0, blank));
        const int year =
            blank == std::string_view::npos ? -1 : detail::ParseInt(rest.substr(blank + 1));
        if (page == nullptr || code < 0 || year < 0) {
          errors.push_back(where + ": @milestone needs a page, then CODE YEAR");
          continue;
        }
        page->figures.push_back(
            Figure{"YearEvent", year, std::to_string(code), std::to_string(year), where});
      } else {
        errors.push_back(where + ": unknown directive @" + std::string(word));
      }
      continue;
    }

    if (page == nullptr) {
      if (!raw.empty()) errors.push_back(where + ": text before the first @page");
      continue;
    }
    if (const auto problem = detail::LineProblem(raw)) {
      errors.push_back(where + ": " + *problem);
    }
    (in_right ? page->right : page->left).emplace_back(raw);
  }

  if (out.topic < 0) {
    errors.push_back(file + ": no @topic line");
    return false;
  }
  for (Page& p : out.pages) {
    detail::DropTrailingEmpty(p.left);
    detail::DropTrailingEmpty(p.right);
    detail::CheckColumn(p, p.left, kLeftLines, "left", errors);
    detail::CheckColumn(p, p.right, kRightLines, "right", errors);
    for (const Figure& f : p.figures) {
      if (!detail::PageShows(p, f.shown)) {
        errors.push_back(f.where + ": figure \"" + f.shown + "\" is not on page " +
                         std::to_string(p.record));
      }
    }
  }
  const TopicRange& range = kTopicRanges[static_cast<std::size_t>(out.topic)];
  const int wanted = range.last - range.first + 1;
  if (static_cast<int>(out.pages.size()) != wanted) {
    errors.push_back(detail::Where(file, topic_line) + ": topic " + std::string(range.key) +
                     " has " + std::to_string(out.pages.size()) + " pages; the reader shows " +
                     std::to_string(wanted) + " (records " + std::to_string(range.first) + " to " +
                     std::to_string(range.last) + ")");
  }
  return errors.size() == errors_before;
}

// One page as its 1911-byte record.
inline std::string EncodePage(const Page& page) {
  std::string record(static_cast<std::size_t>(kRecordBytes), ' ');
  auto put = [&record](const std::vector<std::string>& lines, int first_line) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::u32string chars;
      platform::DecodeUtf8(lines[k], chars);
      std::size_t at = (static_cast<std::size_t>(first_line) + k) * kLineWidth;
      for (char32_t c : chars)
        record[at++] = static_cast<char>(platform::UnicodeToCp437(c).value_or(' '));
    }
  };
  put(page.left, 0);
  put(page.right, kLeftLines);
  return record;
}

// The whole topic file from the ten topic sources (each topic once).
inline bool BuildTopicFile(const std::vector<TopicSource>& sources, std::string& bytes,
                           std::vector<std::string>& errors) {
  std::array<const TopicSource*, kTopicRanges.size()> by_topic{};
  bool ok = true;
  for (const TopicSource& s : sources) {
    const auto k = static_cast<std::size_t>(s.topic);
    if (by_topic[k] != nullptr) {
      errors.push_back("topic " + std::string(kTopicRanges[k].key) + " is given twice");
      ok = false;
    }
    by_topic[k] = &s;
  }
  for (std::size_t k = 0; k < by_topic.size(); ++k) {
    if (by_topic[k] == nullptr) {
      errors.push_back("topic " + std::string(kTopicRanges[k].key) + " has no source");
      ok = false;
    }
  }
  if (!ok) return false;
  bytes.assign(static_cast<std::size_t>(kRecordBytes) * kRecordCount, ' ');
  for (const TopicSource* s : by_topic) {
    for (const Page& p : s->pages) {
      bytes.replace(static_cast<std::size_t>(p.record) * kRecordBytes, kRecordBytes, EncodePage(p));
    }
  }
  return true;
}

}  // namespace topics
