// VALMOR.EXE: the program in a real terminal. It takes no arguments and
// works on the files of the directory it is started in.
#include <memory>

#include "platform/platform.h"
#include "platform/terminal/terminal_platform.h"
#include "shell/main_menu.h"

int main() {
  std::unique_ptr<platform::Platform> terminal = platform::CreateTerminalPlatform();
  if (!terminal) return 1;  // it has said why on standard error
  platform::Install(terminal.get());
  shell::ProgramMain();
}
