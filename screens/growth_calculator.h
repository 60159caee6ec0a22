// The growth calculator of main-menu item 3: repeated doubling.
#pragma once

#include <string>

namespace screens {

// Asks for a year and ten whole numbers and shows 2 to the running total,
// minus one, for each year.
void GrowthCalculator();

// A result in 14 characters: rounded, with commas, right-aligned; values
// of 10^11 or more (or too large to compute) as "> 100 BILLION ".
std::string FormatGrowthResult(double value);

void ResetGrowthCalculatorState();

}  // namespace screens
