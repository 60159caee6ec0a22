// The year results screen of main-menu item 0.
#pragma once

namespace screens {

// Runs the projection and shows its figures one year at a time.
void YearResultsScreen();

}  // namespace screens
