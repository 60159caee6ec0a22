// The scenario parameter screen of main-menu item 2.
#pragma once

namespace screens {

// Shows the current scenario's parameters and lets the user edit them,
// reset or choose the scenario, open its interventions and save.
void ScenarioScreen();

}  // namespace screens
