// One copy of the program at a time in a program directory.
//
// Each copy keeps the whole settings block it loaded and saves it whole, so
// two copies in one directory would silently undo each other's changes. A
// copy therefore holds a lock on its directory for the whole run; the lock
// goes with the process, however it ends, and leaves no file behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace platform {

struct DirectoryHolder {
  bool held_by_other = false;  // another process has the directory
  pid_t pid = 0;               // that process, when it can be told (else 0)
};

// Takes the directory for this run, or tells who has it. A directory that
// cannot be locked at all (a file system without locks) is not refused.
DirectoryHolder HoldProgramDirectory(const std::filesystem::path& dir);

// What a second copy says before it ends, one line.
std::string DirectoryInUseMessage(const std::filesystem::path& dir, const DirectoryHolder& holder);

}  // namespace platform
