// The case data screen of main-menu item 1: population and reported-case entry.
#pragma once

namespace screens {

// Lets the user enter decade populations and reported cases; saves the
// settings block on leaving when any entry was started.
void CaseDataScreen();

}  // namespace screens
