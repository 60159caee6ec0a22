// Number formatting and the one-line field editor shared by the screens.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen_library.h"

namespace console {

// Writes value as a whole number with thousands separators (millions with
// an "M" above one billion), right-aligned in width cells at (row, column).
void WriteNumber(double value, int16_t column, int16_t row, int16_t width);
// Edits width cells from (row, column) on in overwrite mode. True on
// Enter (text = the field's cells without trailing blanks); false on Esc
// (text empty). With a help entry, "?" shows that picture and every input
// read first takes it down.
bool EditField(std::string& text, int16_t width, int16_t column, int16_t row,
               int16_t help = kNoEntry);
// The digits before the first "." as a whole number (text keeps only the
// digits read).
double ReadWholeNumber(std::string& text);
// The text without commas as a decimal number; 0 when it is not one.
double ReadDecimalNumber(std::string& text);

}  // namespace console
