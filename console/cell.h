// Cells of the 80x25 text screen. Column and row are types of their own, so
// that a run written as (column, row) does not compile.
#pragma once

#include <cstdint>

namespace console {

struct Column {
  constexpr Column() = default;
  constexpr explicit Column(int number) : value(static_cast<int16_t>(number)) {}
  constexpr operator int16_t() const { return value; }
  int16_t value = 0;
};

struct Row {
  constexpr Row() = default;
  constexpr explicit Row(int number) : value(static_cast<int16_t>(number)) {}
  constexpr operator int16_t() const { return value; }
  int16_t value = 0;
};

// A run of cells on one row, columns first to last.
struct CellRun {
  Row row;
  Column first;
  Column last;
  constexpr int16_t Width() const { return static_cast<int16_t>(last - first + 1); }
};

}  // namespace console
