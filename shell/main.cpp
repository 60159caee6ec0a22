// VALMOR.EXE: the program in a real terminal. It takes no arguments and
// works on the files of the directory it is started in.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/platform.h"
#include "platform/program_directory.h"
#include "platform/terminal/terminal_platform.h"
#include "shell/main_menu.h"

namespace {

// Another copy of the program has the directory.
constexpr int kDirectoryInUse = 3;

}  // namespace

int main() {
  // Said before the terminal is taken, so that it stands in the shell.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const platform::DirectoryHolder holder = platform::HoldProgramDirectory(here);
  if (holder.held_by_other) {
    std::fprintf(stderr, "%s\n", platform::DirectoryInUseMessage(here, holder).c_str());
    return kDirectoryInUse;
  }
  std::unique_ptr<platform::Platform> terminal = platform::CreateTerminalPlatform();
  if (!terminal) return 1;  // it has said why on standard error
  platform::Install(terminal.get());
  shell::ProgramMain();
}
