#include "screens/growth_calculator.h"

namespace screens {

void GrowthCalculator() {}

}  // namespace screens
