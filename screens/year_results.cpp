#include "screens/year_results.h"

namespace screens {

void YearResultsScreen() {}

}  // namespace screens
