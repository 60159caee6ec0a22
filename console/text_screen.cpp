#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace console {

int16_t CursorCol = 1;
int16_t CursorRow = 1;
uint16_t SavedCursorShape = 0;

namespace {
constexpr int kScreenCells = platform::kScreenBytes / 2;

// Linear cell index of (row, column); positions past column 80 run on
// into the next row.
int CellIndex(int16_t column, int16_t row) { return platform::CellOffset(column, row) / 2; }
}  // namespace

void WriteAt(const std::string& text, int16_t column, int16_t row) {
  uint8_t* video = platform::Video();
  int start = CellIndex(column, row);
  if (start < 0 || start >= kScreenCells) return;  // outside the screen: nothing to write
  uint8_t attribute = video[start * 2 + 1];
  for (std::size_t i = 0; i < text.size() && start + static_cast<int>(i) < kScreenCells; ++i) {
    int cell = start + static_cast<int>(i);
    video[cell * 2] = static_cast<uint8_t>(text[i]);
    video[cell * 2 + 1] = attribute;
  }
}

void PaintAttr(uint16_t attribute, int16_t count, int16_t row, int16_t column) {
  uint8_t* video = platform::Video();
  int start = CellIndex(column, row);
  for (int i = 0; i < count; ++i) {
    int cell = start + i;
    if (cell < 0 || cell >= kScreenCells) break;
    video[cell * 2 + 1] = static_cast<uint8_t>(attribute & 0xFF);
  }
}

void GotoCell(int16_t column, int16_t row) {
  CursorRow = std::clamp<int16_t>(row, 1, platform::kRows);
  CursorCol = std::clamp<int16_t>(column, 1, platform::kColumns);
  platform::Current().SetCursorPosition(CursorRow - 1, CursorCol - 1);
}

void CursorPut(char character) {
  Cell(CursorCol, CursorRow)[0] = static_cast<uint8_t>(character);
  GotoCell(static_cast<int16_t>(CursorCol + 1), CursorRow);
}

void SaveCursorShape() { SavedCursorShape = platform::Current().CursorShape(); }

void SetCursorShape(uint16_t shape) { platform::Current().SetCursorShape(shape); }

uint8_t* Cell(int16_t column, int16_t row) {
  return platform::Video() + platform::CellOffset(column, row);
}

uint8_t CharAt(int16_t column, int16_t row) { return Cell(column, row)[0]; }

uint8_t AttrAt(int16_t column, int16_t row) { return Cell(column, row)[1]; }

void SaveWholeScreen(WholeScreen& copy) {
  std::memcpy(copy.data(), platform::Video(), copy.size());
}

void RestoreWholeScreen(const WholeScreen& copy) {
  std::memcpy(platform::Video(), copy.data(), copy.size());
}

void ResetTextScreenState() {
  CursorCol = 1;
  CursorRow = 1;
  SavedCursorShape = 0;
}

}  // namespace console
