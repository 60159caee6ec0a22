#include "screens/case_data.h"

namespace screens {

void CaseDataScreen() {}

}  // namespace screens
