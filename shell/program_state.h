// Resets every piece of the program's global state to what it is before
// start-up, so that tests start clean.
#pragma once

namespace shell {
void ResetAllState();
}
