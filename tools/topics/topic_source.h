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
inline constexpr std::array<TopicRange, 10> kTopicRanges = {{
    {"ABOUTVAL", 0, 0},
    {"CDCSUM", 1, 2},
    {"ACCURACY", 3, 5},
    {"AVOID", 6, 9},
    {"NONSEX", 10, 10},
    {"GSAFESEX", 11, 14},
    {"TSAFESEX", 15, 16},
    {"MATH", 17, 29},
    {"POLIT", 30, 36},
    {"PUBLIC", 37, 43},
}};

// The glyph of every code page 437 byte as the text screen shows it. This is
// a table of its own rather than iconv's IBM437 because iconv maps bytes
// 01h-1Fh and 7Fh to control codes, while the screen shows them as glyphs.
// Byte 00h has no glyph of its own (it shows as a blank) and is never
// produced.
inline constexpr std::array<char32_t, 256> kCp437Glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The code page 437 byte of a character, if it has a glyph.
inline std::optional<uint8_t> ToCp437(char32_t c) {
  if (c == 0) return std::nullopt;
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  for (std::size_t b = 1; b < kCp437Glyphs.size(); ++b) {
    if (kCp437Glyphs[b] == c) return static_cast<uint8_t>(b);
  }
  return std::nullopt;
}

// Decodes UTF-8 by hand: the standard library's converters are deprecated
// and a library would be more than these few lines. Returns false on a
// malformed sequence, an overlong form or a surrogate.
inline bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    if (extra > 0 && c < least) return false;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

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
  if (!DecodeUtf8(line, chars)) return "not valid UTF-8";
  for (char32_t c : chars) {
    if (c == U'\t') return "a tab; use blanks";
    if (!ToCp437(c)) {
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
      DecodeUtf8(lines[k], chars);
      std::size_t at = (static_cast<std::size_t>(first_line) + k) * kLineWidth;
      for (char32_t c : chars) record[at++] = static_cast<char>(ToCp437(c).value_or(' '));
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
