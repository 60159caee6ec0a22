#include "platform/terminal/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "platform/cp437.h"
#include "platform/terminal/tty_session.h"

extern char** environ;

namespace platform::terminal {

PrinterSetting ParsePrinterSetting(const char* value,
                                   const std::filesystem::path& start_directory) {
  PrinterSetting setting;
  setting.file = start_directory / "PRINTER.TXT";
  std::string_view v = value != nullptr ? value : "";
  if (v == "none") {
    setting.kind = PrinterSetting::kNone;
  } else if (v.substr(0, 5) == "file:" && v.size() > 5) {
    setting.kind = PrinterSetting::kFile;
    setting.file = std::filesystem::path(std::string(v.substr(5)));
  }
  return setting;
}

std::string PrintableJob(std::string_view job, bool utf8) {
  if (!utf8) return std::string(job);
  std::string out;
  for (char c : job) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

bool SpoolJob(std::string_view job) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // lp's "request id is ..." must not land on the screen.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char name[] = "lp";
  char* argv[] = {name, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "lp", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    return false;
  }
  bool written = WriteAll(fds[1], job);
  close(fds[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AppendJob(const std::filesystem::path& file, std::string_view job) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(job.data(), static_cast<std::streamsize>(job.size()));
  out.flush();
  return static_cast<bool>(out);
}

void DeliverPrintJob(const PrinterSetting& setting, std::string_view job) {
  switch (setting.kind) {
    case PrinterSetting::kNone:
      return;
    case PrinterSetting::kFile:
      AppendJob(setting.file, job);
      return;
    case PrinterSetting::kSpooler:
      if (!SpoolJob(job)) AppendJob(setting.file, job);
      return;
  }
}

}  // namespace platform::terminal
