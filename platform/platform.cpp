#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos_files.h"
#include "platform/words.h"

namespace platform {

namespace {
Platform* installed = nullptr;
}

Platform& Current() {
  if (installed == nullptr) {
    // A programming error, not a user's: nothing can be shown without one.
    std::fputs("VALMOR: no platform installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void Install(Platform* platform) {
  installed = platform;
  // The words of the directory the program starts in, as its data files.
  if (platform != nullptr) {
    LoadWords(platform->Files().HostPath(kWordsFileName).value_or(std::filesystem::path()));
  }
}

void ExitProgram(int code) {
  Current().Exit(code);
  std::abort();  // a backend's Exit does not come back
}

void RunTimeError(int code, std::string_view what) {
  Current().RunTimeError(code, what);
  std::abort();
}

}  // namespace platform
