#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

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

void Install(Platform* platform) { installed = platform; }

void ExitProgram(int code) {
  Current().Exit(code);
  std::abort();  // a backend's Exit does not come back
}

void RunTimeError(int code, std::string_view what) {
  Current().RunTimeError(code, what);
  std::abort();
}

const char* RunTimeErrorName(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kDiskReadError:
      return "disk read error";
    case kDiskWriteError:
      return "disk write error";
    case kOutOfMemory:
      return "out of memory";
    default:
      return "run-time error";
  }
}

}  // namespace platform
