// The two tables that write one projected year into the value column of
// the year results screen and of the year detail screen.
#pragma once

#include <cstdint>

namespace screens {

// Sets ResultIndex to the projection index of year (the first or last index
// for a year before or after the projected span) and returns it.
int16_t FindResultIndex(int16_t year);

// Whole-population figures and the reported cases of year.
void ShowYearSummary(int16_t year);
// The figures of each population group in year.
void ShowGroupDetail(int16_t year);

}  // namespace screens
