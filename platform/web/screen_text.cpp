#include "platform/web/screen_text.h"

#include <map>
#include <set>

#include "platform/cp437.h"

namespace platform::web {

namespace {

constexpr int kMinimumBarLength = 6;

uint8_t Char(const uint8_t* video, int row, int column) {
  return video[(row * kColumns + column) * 2];
}
uint8_t Attr(const uint8_t* video, int row, int column) {
  return video[(row * kColumns + column) * 2 + 1];
}

struct Run {
  int row, first, last;  // columns, inclusive
  uint8_t attr;
};

bool HasText(const uint8_t* video, int row, int first, int last) {
  for (int c = first; c <= last; ++c) {
    uint8_t ch = Char(video, row, c);
    if (ch != ' ' && ch != 0 && ch != 0xFF) return true;
  }
  return false;
}

// Whether the row beside the run is one list item: the same colours over
// the run's columns, with another background, and text in it.
bool ItemBeside(const uint8_t* video, const Run& run, int row) {
  if (row < 0 || row >= kRows) return false;
  uint8_t attr = Attr(video, row, run.first);
  for (int c = run.first; c <= run.last; ++c) {
    if (Attr(video, row, c) != attr) return false;
  }
  return (attr & 0x70) != (run.attr & 0x70) && HasText(video, row, run.first, run.last);
}

}  // namespace

ScreenText ReadScreenText(const uint8_t* video) {
  ScreenText text;
  std::vector<Run> runs;
  std::map<uint8_t, std::set<int>> rows_of_attr;
  for (int row = 0; row < kRows; ++row) {
    std::string& line = text.rows[static_cast<std::size_t>(row)];
    for (int c = 0; c < kColumns; ++c) AppendUtf8(line, Cp437ToUnicode(Char(video, row, c)));
    line.erase(line.find_last_not_of(' ') + 1);

    int first = 0;
    for (int c = 1; c <= kColumns; ++c) {
      if (c < kColumns && Attr(video, row, c) == Attr(video, row, first)) continue;
      if (c - first >= kMinimumBarLength) {
        runs.push_back({row, first, c - 1, Attr(video, row, first)});
        rows_of_attr[Attr(video, row, first)].insert(row);
      }
      first = c;
    }
  }
  int best_length = 0;
  for (const Run& run : runs) {
    if (rows_of_attr[run.attr].size() != 1) continue;
    if (!HasText(video, run.row, run.first, run.last)) continue;
    if (!ItemBeside(video, run, run.row - 1) && !ItemBeside(video, run, run.row + 1)) continue;
    int length = run.last - run.first + 1;
    if (length > best_length) {
      best_length = length;
      text.highlighted_row = run.row;
    }
  }
  return text;
}

std::string PrintJobText(const std::string& job) {
  std::string text;
  for (char c : job) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\r') continue;
    if (byte == '\n' || byte == '\f' || byte == '\t') {
      text.push_back(c);
    } else if (byte >= 0x20) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    }
  }
  return text;
}

}  // namespace platform::web
