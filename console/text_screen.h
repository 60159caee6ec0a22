// Text-screen primitives: they write straight into the cells of the
// 80x25 screen (character byte, then attribute byte). Rows and columns are
// counted from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace console {

// The program's own record of where the cursor is.
extern int16_t CursorCol;
extern int16_t CursorRow;
// The cursor shape the display had at start-up.
extern uint16_t SavedCursorShape;

// Writes text from (row, column) on, every cell in the attribute the first
// cell had. Runs on past column 80 into the next row.
void WriteAt(const std::string& text, int16_t column, int16_t row);
// Sets the attribute of count cells from (row, column) on.
void PaintAttr(uint16_t attribute, int16_t count, int16_t row, int16_t column);
// Clamps to the screen, records and moves the display cursor.
void GotoCell(int16_t column, int16_t row);
// Writes one character at the cursor (keeping the attribute) and steps right.
void CursorPut(char character);
void SaveCursorShape();
void SetCursorShape(uint16_t shape);

// The cell (character byte, then attribute byte) of (column, row) in video
// memory, for the places that copy or read cells themselves.
uint8_t* Cell(int16_t column, int16_t row);
uint8_t CharAt(int16_t column, int16_t row);
uint8_t AttrAt(int16_t column, int16_t row);

// A copy of the whole screen, for a screen or window that puts back what
// was under it. Each user owns its own copy.
using WholeScreen = std::array<uint8_t, platform::kScreenBytes>;
void SaveWholeScreen(WholeScreen& copy);
void RestoreWholeScreen(const WholeScreen& copy);

void ResetTextScreenState();

}  // namespace console
