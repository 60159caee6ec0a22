// The platform of a real run: the program's screen, keyboard, mouse and
// printer in the terminal it is started from. Nothing of the terminal is
// visible here.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// Takes over the terminal on standard input and output: raw mode, the
// alternate screen, mouse reports. When either is not a terminal it writes
// one line saying so to standard error and returns nullptr; the caller
// then ends with a non-zero exit code. The terminal is given back on Exit,
// RunTimeError, the platform's destruction and the signals that end or
// suspend the program.
std::unique_ptr<Platform> CreateTerminalPlatform();

}  // namespace platform
