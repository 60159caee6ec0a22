#pragma once

namespace screens {

// The chart of the projection over the year results screen: one series
// over all 101 years, a marked year with its figure, the reported cases.
// Puts the screen under it back cell for cell when it closes. True when it
// closed on Enter, with ResultYear set to the marked year; false on Escape,
// with ResultYear as it was.
bool ChartScreen();

}  // namespace screens
