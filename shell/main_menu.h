// The program's main block: start-up, the main menu and the end.
#pragma once

#include <cstdint>

namespace shell {

// The selected main-menu item, 0 to 10; 99 ends the menu loop.
extern int16_t MenuSel;

// Runs the whole program: start-up, the main menu until the user quits,
// and the end sequence, which ends the program through the platform.
[[noreturn]] void ProgramMain();

void ResetMenuState();

}  // namespace shell
