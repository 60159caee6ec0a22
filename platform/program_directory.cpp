#include "platform/program_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The process holding a whole-file lock on the file st, from the kernel's
// table of locks ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF"), or 0.
pid_t LockHolder(const struct stat& st) {
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, id;
    long pid = 0;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiter, listed under the holder
    fields >> mode >> access >> pid >> id;
    if (kind == "FLOCK" && id == device && pid > 0 && pid != ::getpid()) {
      return static_cast<pid_t>(pid);
    }
  }
  return 0;
}

}  // namespace

DirectoryHolder HoldProgramDirectory(const std::filesystem::path& dir) {
  DirectoryHolder holder;
  // Kept open, and so locked, until the process ends; not passed to a
  // program it starts.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return holder;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return holder;
  if (errno == EWOULDBLOCK) {
    holder.held_by_other = true;
    struct stat st {};
    if (::fstat(fd, &st) == 0) holder.pid = LockHolder(st);
  }
  ::close(fd);
  return holder;
}

std::string DirectoryInUseMessage(const std::filesystem::path& dir, const DirectoryHolder& holder) {
  const std::string who =
      holder.pid > 0 ? "process " + std::to_string(holder.pid) : "another process";
  return "VALMOR.EXE: VALM is already running in " + dir.string() + " (" + who +
         "); two copies there would undo each other's changes, so this one does not start. "
         "End the other first.";
}

}  // namespace platform
