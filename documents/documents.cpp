#include "documents/documents.h"

namespace documents {

void TwoPageNotice() {}
void PrintReadMe() {}

}  // namespace documents
