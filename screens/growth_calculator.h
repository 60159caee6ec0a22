// The calculator of repeated doubling of main-menu item 3.
#pragma once

namespace screens {

// Asks for a year and ten whole numbers and shows 2 to the running total,
// minus one, for each year.
void GrowthCalculator();

}  // namespace screens
