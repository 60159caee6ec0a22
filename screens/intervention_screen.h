// The intervention screen of the current scenario, reached from the
// scenario parameter screen.
#pragma once

namespace screens {

// Shows the current scenario's intervention table as a grid the user
// types over; on Escape the grid is read back, checked and stored.
void InterventionScreen();

}  // namespace screens
