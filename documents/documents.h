// The two-page notice of main-menu item 7 and the printing of the read-me
// file of item 8.
#pragma once

namespace documents {

void TwoPageNotice();
void PrintReadMe();

}  // namespace documents
