#include "tools/screens/screen_source.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "console/screen_entries.h"
#include "platform/cp437.h"
#include "tools/data_file.h"

namespace screen_tools {

int EntryCells(int entry) {
  return entry < kEntryCount ? (console::ScreenLengths[entry] - 4) / 2 : -1;
}

bool EntryNeedsSaveFlag(int entry) {
  static constexpr int kFlagged[] = {console::kScenarioScreen,
                                     console::kYearResultsScreen,
                                     console::kButtonPreviousYear,
                                     console::kButtonNextYear,
                                     console::kButtonLeave,
                                     console::kButtonTypeAYear,
                                     console::kStartUpNotice,
                                     console::kTopicFileMissing,
                                     console::kCaseDataScreen,
                                     console::kHelpCaseDataScreen,
                                     console::kSettingsLoadFailed,
                                     console::kNotePopulationFalls,
                                     console::kNoteDeaths53402,
                                     console::kNoteDeaths150000,
                                     console::kNoteDeaths291557,
                                     console::kNoteDeathsMillion,
                                     console::kNoteDeathsTenMillion,
                                     console::kNoteCost1e12,
                                     console::kNoteCost1e13,
                                     console::kNoteCost4e12,
                                     console::kButtonYearDetail,
                                     console::kInterventionScreen,
                                     console::kHelpInterventionsHighRisk,
                                     console::kHelpInterventionsGeneral,
                                     console::kHelpInterventionsCases,
                                     console::kHelpInterventionGrid,
                                     console::kGrowthCalculatorYearPrompt,
                                     console::kInstaller,
                                     console::kReadmeMissing,
                                     console::kHelpTopicPage,
                                     console::kSettingsSaveFailed,
                                     console::kCopyInsertDisk,
                                     console::kPrinterPrompt};
  return std::find(std::begin(kFlagged), std::end(kFlagged), entry) != std::end(kFlagged);
}

bool Picture::Holds(int col, int row) const {
  return col >= left && col < left + width && row >= top && row < top + height;
}

uint8_t Picture::Char(int col, int row) const {
  return cells[static_cast<size_t>(((row - top) * width + (col - left)) * 2)];
}

uint8_t Picture::Attr(int col, int row) const {
  return cells[static_cast<size_t>(((row - top) * width + (col - left)) * 2 + 1)];
}

int EntryFromFileName(std::string_view file_name) {
  if (file_name.size() < 9 || file_name[3] != '-' || !file_name.ends_with(".txt")) return -1;
  int entry = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = file_name[static_cast<size_t>(i)];
    if (c < '0' || c > '9') return -1;
    entry = entry * 10 + (c - '0');
  }
  return entry;
}

namespace {

bool ParseInt(std::string_view s, int& value) {
  const auto* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, value);
  return ec == std::errc() && p == end;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Strips the frame of a block line: |content|
bool Unframe(std::string_view line, std::string_view& inner) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return false;
  inner = line.substr(1, line.size() - 2);
  return true;
}

}  // namespace

ParseResult ParsePictureSource(std::string_view text, const std::string& file) {
  ParseResult result;
  Picture& pic = result.picture;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    result.ok = false;
    result.error = file + ":" + std::to_string(line_no) + ": " + what;
    return result;
  };

  const std::string base = std::filesystem::path(file).filename().string();
  pic.entry = EntryFromFileName(base);
  if (pic.entry < 0) return fail("the file name must be NNN-role.txt with NNN the entry number");

  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();

  bool have_save = false, have_size = false, have_at = false;
  int size_line = 0, at_line = 0, save_line = 0;
  std::map<char32_t, uint8_t> legend;
  std::vector<uint8_t> glyphs;    // one byte per cell
  std::vector<char32_t> letters;  // one letter per cell
  int glyph_rows = -1, colour_rows = -1;
  enum { kHeader, kGlyphs, kColours } block = kHeader;
  int block_row = 0;

  for (size_t li = 0; li < lines.size(); ++li) {
    line_no = static_cast<int>(li) + 1;
    std::string_view line = lines[li];
    if (block != kHeader && block_row < pic.height) {
      std::string_view inner;
      if (!Unframe(line, inner))
        return fail("row " + std::to_string(block_row + 1) + " of the " +
                    (block == kGlyphs ? "glyphs" : "colours") +
                    " must be framed by '|' at both ends");
      std::u32string chars;
      if (!platform::DecodeUtf8(inner, chars)) return fail("not valid UTF-8");
      if (static_cast<int>(chars.size()) != pic.width)
        return fail("row " + std::to_string(block_row + 1) + " has " +
                    std::to_string(chars.size()) + " cells, the width is " +
                    std::to_string(pic.width));
      for (size_t k = 0; k < chars.size(); ++k) {
        const char32_t c = chars[k];
        if (block == kGlyphs) {
          const auto byte = platform::UnicodeToCp437(c);
          if (!byte) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
            return fail("column " + std::to_string(k + 1) + ": " + hex +
                        " has no glyph in code page 437");
          }
          glyphs.push_back(*byte);
        } else {
          if (!legend.contains(c))
            return fail("column " + std::to_string(k + 1) +
                        ": colour letter not in the legend (add a 'colour' line)");
          letters.push_back(c);
        }
      }
      ++block_row;
      continue;
    }
    // Outside a block.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const auto words = Words(line.substr(first));
    const std::string_view key = words[0];
    if (key == "save") {
      int v = 0;
      if (have_save) return fail("'save' given twice");
      if (words.size() != 2 || !ParseInt(words[1], v) || v < 0 || v > 255)
        return fail("'save' needs one number 0-255");
      pic.save = static_cast<uint8_t>(v);
      have_save = true;
      save_line = line_no;
    } else if (key == "size") {
      if (have_size) return fail("'size' given twice");
      const auto x = words.size() == 2 ? words[1].find('x') : std::string_view::npos;
      if (x == std::string_view::npos || !ParseInt(words[1].substr(0, x), pic.width) ||
          !ParseInt(words[1].substr(x + 1), pic.height))
        return fail("'size' needs WIDTHxHEIGHT, e.g. size 37x9");
      if (pic.width < 1 || pic.width > 80 || pic.height < 1 || pic.height > 25)
        return fail("the width must be 1-80 and the height 1-25");
      // The library's entries have the sizes of its table of lengths; the
      // project's own pictures carry theirs in their headers.
      if (pic.entry < kEntryCount && pic.width * pic.height != EntryCells(pic.entry))
        return fail("entry " + std::to_string(pic.entry) + " holds " +
                    std::to_string(EntryCells(pic.entry)) + " cells, " + std::to_string(pic.width) +
                    "x" + std::to_string(pic.height) + " gives " +
                    std::to_string(pic.width * pic.height));
      have_size = true;
      size_line = line_no;
    } else if (key == "at") {
      if (have_at) return fail("'at' given twice");
      if (words.size() != 3 || !ParseInt(words[1], pic.left) || !ParseInt(words[2], pic.top))
        return fail("'at' needs the left column and the top row, e.g. at 22 9");
      have_at = true;
      at_line = line_no;
    } else if (key == "colour") {
      int v = 0;
      std::u32string letter;
      if (words.size() < 3 || !platform::DecodeUtf8(words[1], letter) || letter.size() != 1 ||
          words[2].size() != 2 ||
          std::from_chars(words[2].data(), words[2].data() + 2, v, 16).ptr != words[2].data() + 2)
        return fail("'colour' needs a letter and a two-digit hex attribute, e.g. colour r 4B");
      if (letter[0] == '|') return fail("'|' frames the rows and cannot be a colour letter");
      if (legend.contains(letter[0])) return fail("colour letter given twice");
      legend[letter[0]] = static_cast<uint8_t>(v);
    } else if (key == "glyphs" || key == "colours") {
      if (words.size() != 1) return fail("'" + std::string(key) + "' stands alone on its line");
      if (!have_size) return fail("'size' must come before the rows");
      const bool is_glyphs = key == "glyphs";
      if ((is_glyphs ? glyph_rows : colour_rows) >= 0)
        return fail("'" + std::string(key) + "' given twice");
      block = is_glyphs ? kGlyphs : kColours;
      block_row = 0;
      (is_glyphs ? glyph_rows : colour_rows) = pic.height;
    } else {
      return fail("unknown line; expected save, size, at, colour, glyphs or colours");
    }
  }
  ++line_no;
  if (block != kHeader && block_row < pic.height)
    return fail("the file ends after " + std::to_string(block_row) + " of " +
                std::to_string(pic.height) + " rows");
  if (!have_save) return fail("no 'save' line");
  if (!have_size) return fail("no 'size' line");
  if (!have_at) return fail("no 'at' line");
  if (glyph_rows < 0) return fail("no 'glyphs' block");
  if (colour_rows < 0) return fail("no 'colours' block");

  line_no = at_line;
  if (pic.left < 1 || pic.top < 1 || pic.left + pic.width - 1 > 80 || pic.top + pic.height - 1 > 25)
    return fail("the rectangle " + std::to_string(pic.width) + "x" + std::to_string(pic.height) +
                " at column " + std::to_string(pic.left) + ", row " + std::to_string(pic.top) +
                " leaves the 80x25 screen");
  if (pic.entry == 0 && (pic.width != 80 || pic.left != 1 || pic.top != 1)) {
    line_no = size_line;
    return fail("entry 0 is copied straight to the screen and must be 80x25 at 1 1");
  }
  line_no = save_line;
  if (pic.save == 0 && EntryNeedsSaveFlag(pic.entry))
    return fail("entry " + std::to_string(pic.entry) +
                " is shown over other pictures and taken down again: it needs 'save 1'");

  pic.cells.resize(glyphs.size() * 2);
  for (size_t k = 0; k < glyphs.size(); ++k) {
    pic.cells[2 * k] = glyphs[k];
    pic.cells[2 * k + 1] = legend[letters[k]];
  }
  result.ok = true;
  return result;
}

// Sized once and copied into: GCC 12 at -O3 takes an insert after a short
// initializer list for an overrun (a false -Warray-bounds).
std::vector<uint8_t> EntryBytes(const Picture& picture) {
  const uint8_t header[] = {picture.save, static_cast<uint8_t>(picture.width),
                            static_cast<uint8_t>(picture.height),
                            static_cast<uint8_t>(picture.left), static_cast<uint8_t>(picture.top)};
  std::vector<uint8_t> bytes(std::size(header) + picture.cells.size());
  std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(picture.cells.begin(), picture.cells.end(), bytes.begin() + std::size(header));
  return bytes;
}

std::vector<uint8_t> LibraryBytes(const std::array<Picture, kEntryCount>& pictures) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kLibraryFileBytes);
  for (const auto& p : pictures) {
    const auto entry = EntryBytes(p);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  bytes.resize(kLibraryFileBytes, 0);
  return bytes;
}

namespace {

struct ParsedSource {
  std::filesystem::path path;
  Picture picture;
};

// Every NNN-*.txt of `dir` parsed, in name order; what cannot be read or
// parsed goes to `errors`.
std::vector<ParsedSource> ParseSourceDirectory(const std::filesystem::path& dir,
                                               std::vector<std::string>& errors) {
  std::vector<ParsedSource> parsed;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec))
    if (item.is_regular_file() && EntryFromFileName(item.path().filename().string()) >= 0)
      files.push_back(item.path());
  if (ec) {
    errors.push_back(dir.string() + ": " + ec.message());
    return parsed;
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::string text;
    if (!tools::ReadWholeFile(path, text)) {
      errors.push_back(path.string() + ": cannot be read");
      continue;
    }
    auto result = ParsePictureSource(text, path.string());
    if (!result.ok) {
      errors.push_back(result.error);
      continue;
    }
    parsed.push_back({path, std::move(result.picture)});
  }
  return parsed;
}

}  // namespace

CompileResult CompileSourceDirectory(const std::filesystem::path& dir) {
  CompileResult result;
  std::array<std::string, kEntryCount> seen;
  for (auto& [path, picture] : ParseSourceDirectory(dir, result.errors)) {
    const int entry = picture.entry;
    if (entry >= kEntryCount) {
      result.errors.push_back(path.string() + ": entry " + std::to_string(entry) +
                              " is none of the library's 0-96: the project's own pictures have "
                              "their own file");
      continue;
    }
    if (!seen[static_cast<size_t>(entry)].empty()) {
      result.errors.push_back(path.string() + ": entry " + std::to_string(entry) + " is also in " +
                              seen[static_cast<size_t>(entry)]);
      continue;
    }
    seen[static_cast<size_t>(entry)] = path.string();
    result.pictures[static_cast<size_t>(entry)] = std::move(picture);
  }
  for (int i = 0; i < kEntryCount; ++i)
    if (seen[static_cast<size_t>(i)].empty() && result.errors.empty())
      result.errors.push_back(dir.string() + ": no source for entry " + std::to_string(i));
  result.ok = result.errors.empty();
  return result;
}

namespace {

// The picture whose five header bytes start at `pos`, without its cells.
Picture HeaderAt(const std::vector<uint8_t>& bytes, size_t pos, int entry) {
  Picture p;
  p.entry = entry;
  p.save = bytes[pos];
  p.width = bytes[pos + 1];
  p.height = bytes[pos + 2];
  p.left = bytes[pos + 3];
  p.top = bytes[pos + 4];
  return p;
}

}  // namespace

LibraryReadResult ReadLibrary(const std::vector<uint8_t>& bytes) {
  LibraryReadResult result;
  size_t pos = 0;
  for (int i = 0; i < kEntryCount; ++i) {
    const size_t length = static_cast<size_t>(console::ScreenLengths[i]) + 1;
    if (pos + length > bytes.size()) {
      result.error = "the file ends inside entry " + std::to_string(i);
      return result;
    }
    Picture& p = result.pictures[static_cast<size_t>(i)];
    p = HeaderAt(bytes, pos, i);
    p.cells.assign(bytes.begin() + static_cast<long>(pos + 5),
                   bytes.begin() + static_cast<long>(pos + length));
    if (p.width * p.height != EntryCells(i)) {
      result.error = "entry " + std::to_string(i) + ": header " + std::to_string(p.width) + "x" +
                     std::to_string(p.height) + " does not match its length";
      return result;
    }
    pos += length;
  }
  result.ok = true;
  return result;
}

OwnCompileResult CompileOwnDirectory(const std::filesystem::path& dir) {
  OwnCompileResult result;
  for (auto& [path, picture] : ParseSourceDirectory(dir, result.errors)) {
    // Numbered on from the library's, one after the other: the file holds
    // them in that order and nothing else divides it.
    const int expected = kFirstOwnEntry + static_cast<int>(result.pictures.size());
    if (picture.entry != expected) {
      result.errors.push_back(path.string() + ": entry " + std::to_string(picture.entry) +
                              " where entry " + std::to_string(expected) + " comes next");
      continue;
    }
    result.pictures.push_back(std::move(picture));
  }
  if (result.pictures.size() != static_cast<size_t>(kOwnEntryCount) && result.errors.empty())
    result.errors.push_back(dir.string() + ": " + std::to_string(result.pictures.size()) +
                            " pictures, not the " + std::to_string(kOwnEntryCount) +
                            " of console/screen_entries.h");
  result.ok = result.errors.empty();
  return result;
}

std::vector<uint8_t> OwnPictureBytes(const std::vector<Picture>& pictures) {
  std::vector<uint8_t> bytes;
  for (const auto& p : pictures) {
    const auto entry = EntryBytes(p);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

OwnReadResult ReadOwnPictures(const std::vector<uint8_t>& bytes) {
  OwnReadResult result;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const int entry = kFirstOwnEntry + static_cast<int>(result.pictures.size());
    if (pos + 5 > bytes.size()) {
      result.error = "the file ends inside the header of entry " + std::to_string(entry);
      return result;
    }
    Picture p = HeaderAt(bytes, pos, entry);
    const size_t length = 5 + 2 * static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (pos + length > bytes.size()) {
      result.error = "the file ends inside entry " + std::to_string(entry);
      return result;
    }
    p.cells.assign(bytes.begin() + static_cast<long>(pos + 5),
                   bytes.begin() + static_cast<long>(pos + length));
    result.pictures.push_back(std::move(p));
    pos += length;
  }
  if (result.pictures.size() != static_cast<size_t>(kOwnEntryCount)) {
    result.error =
        std::to_string(result.pictures.size()) + " pictures, not " + std::to_string(kOwnEntryCount);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace screen_tools
