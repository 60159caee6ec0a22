#include "console/number_fields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/input.h"
#include "console/text_screen.h"
#include "numbers/grouping.h"
#include "platform/platform.h"

namespace console {

namespace {

constexpr double kMillionsAbove = 1e9;
constexpr std::size_t kFormatWidth = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text of WriteNumber before it is cut to the field: at least 18
// characters, right-aligned.
std::string FormatNumber(double value) {
  std::string text;
  if (!std::isfinite(value)) {
    // Nothing to round or group: the word, right-aligned.
    text = std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
    return std::string(kFormatWidth - text.size(), ' ') + text;
  }
  const bool millions = value > kMillionsAbove;
  if (millions) value /= 1e6;
  double whole = std::nearbyint(value);  // halves to even
  if (whole == 0) whole = 0;             // never "-0"
  // A double has at most 309 digits before the point.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  text = numbers::GroupThousands(buffer);
  if (millions) text.push_back('M');
  if (text.size() < kFormatWidth) text.insert(0, kFormatWidth - text.size(), ' ');
  return text;
}

// Decimal text to a double; the grammar has been checked by the caller.
// strtod, not from_chars: not every standard library the program is built
// with has the floating-point from_chars. The point is the "C" locale's:
// the program never sets LC_NUMERIC.
double ParseDouble(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return 0;
  if (errno == ERANGE) {
    // Too large or too small for a double: infinity, or zero of the sign.
    const bool negative = text[0] == '-';
    if (std::fabs(value) < 1) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}

// An optional "-", digits with at most one point among them, then an
// optional exponent of one or two digits.
bool IsDecimalNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  int digits = 0;
  int points = 0;
  for (; i < n && (IsDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      ++points;
    } else {
      ++digits;
    }
  }
  if (digits == 0 || points > 1) return false;
  if (i == n) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  int exponent_digits = 0;
  for (; i < n && IsDigit(text[i]); ++i) ++exponent_digits;
  return i == n && exponent_digits >= 1 && exponent_digits <= 2;
}

}  // namespace

void WriteNumber(double value, int16_t column, int16_t row, int16_t width) {
  std::string text = FormatNumber(value);
  const std::size_t keep = width > 0 ? std::min(static_cast<std::size_t>(width), kFormatWidth) : 0;
  if (text.size() > keep) text.erase(0, text.size() - keep);
  WriteAt(text, column, row);
}

bool EditField(std::string& text, int16_t width, int16_t column, int16_t row, int16_t help) {
  SetCursorShape(SavedCursorShape);
  const uint8_t attribute = AttrAt(column, row);
  GotoCell(column, row);
  uint8_t key = 0;
  do {
    key = ReadInput();
    ShowScreen(help, Hide);
    if (key == kHelp && help != kNoEntry) {
      ShowScreen(help, Show);
    } else if (key == kBackspace) {
      if (CursorCol > column) {
        GotoCell(static_cast<int16_t>(CursorCol - 1), CursorRow);
        WriteAt(" ", CursorCol, CursorRow);
        PaintAttr(attribute, 1, CursorRow, CursorCol);
      }
    } else if (IsDigit(static_cast<char>(key)) || key == ',' || key == '.') {
      if (CursorCol < column + width) {
        WriteAt(std::string(1, static_cast<char>(key)), CursorCol, CursorRow);
        PaintAttr(attribute, 1, CursorRow, CursorCol);
        GotoCell(static_cast<int16_t>(CursorCol + 1), CursorRow);
      }
    }
  } while (key != kEnter && key != kEsc);

  bool accepted = false;
  text.clear();
  if (key == kEnter) {
    const int first = platform::CellOffset(column, row);
    for (int k = 0; k < width; ++k) {
      const int offset = first + 2 * k;
      if (offset < 0 || offset >= platform::kScreenBytes) break;
      text.push_back(static_cast<char>(platform::Video()[offset]));
    }
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    accepted = true;
  }
  SetCursorShape(platform::kHiddenCursor);
  return accepted;
}

double ReadWholeNumber(std::string& text) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.erase(point);
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits.push_back(c);
  }
  text = digits;
  if (text.empty()) return 0;
  return ParseDouble(text);
}

double ReadDecimalNumber(std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != ',') plain.push_back(c);
  }
  text = plain;
  if (text.empty() || !IsDecimalNumber(text)) return 0;
  return ParseDouble(text);
}

}  // namespace console
