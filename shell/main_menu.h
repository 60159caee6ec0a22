// The program's main block: start-up, the main menu and the end.
#pragma once

namespace shell {

// Runs the whole program: start-up, the main menu until the user quits,
// and the end sequence, which ends the program through the platform.
[[noreturn]] void ProgramMain();

}  // namespace shell
