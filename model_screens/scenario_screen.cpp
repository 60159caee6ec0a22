#include "model_screens/scenario_screen.h"

namespace model_screens {

void ScenarioScreen() {}

}  // namespace model_screens
