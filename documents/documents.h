// The two-page notice of main-menu item 7 and the printing of the read-me
// file of item 8.
#pragma once

#include <string>

namespace documents {

// The first notice page over the screen; Page Down or Enter shows the
// second; Esc puts the screen back.
void TwoPageNotice();
// Prints VALMREAD.ME on the printer after the printer prompt.
void PrintReadMe();

// A read-me line as the printer gets it: a margin of 8 blanks, the first
// 80 characters of the line and a line feed, cut to 80 characters.
std::string PrinterLine(const std::string& line);

}  // namespace documents
