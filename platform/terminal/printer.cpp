#include "platform/terminal/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/terminal/tty_session.h"

extern char** environ;

namespace platform::terminal {

namespace {

constexpr std::size_t kJobMemory = 64 * 1024;  // kept in memory before spilling
constexpr int kMostKeptNames = 999;

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool WriteJob(int fd, const PrintJob& job, bool utf8) {
  return job.ForEachPiece(utf8, [fd](std::string_view piece) { return WriteAll(fd, piece); });
}

}  // namespace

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

PrintJob::~PrintJob() { Clear(); }

void PrintJob::Add(char c) {
  memory_.push_back(c);
  if (memory_.size() >= kJobMemory && !Spill()) {
    // No temporary file to be had: the job stays in memory.
    memory_.reserve(memory_.size() * 2);
  }
}

bool PrintJob::Spill() {
  if (spill_fd_ < 0) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    spill_fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spill_fd_ < 0) {
      std::string name = dir + "/valm-print-XXXXXX";
      spill_fd_ = mkostemp(name.data(), O_CLOEXEC);
      if (spill_fd_ >= 0) unlink(name.c_str());
    }
    if (spill_fd_ < 0) return false;
  }
  if (!WriteAll(spill_fd_, memory_)) return false;
  spilled_ += memory_.size();
  memory_.clear();
  return true;
}

void PrintJob::Clear() {
  if (spill_fd_ >= 0) close(spill_fd_);
  spill_fd_ = -1;
  spilled_ = 0;
  memory_.clear();
  memory_.shrink_to_fit();
}

bool PrintJob::ForEachPiece(bool utf8, const std::function<bool(std::string_view)>& sink) const {
  std::string block(kJobMemory, '\0');
  for (std::uint64_t at = 0; at < spilled_;) {
    const ssize_t n = pread(spill_fd_, block.data(), block.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!sink(PrintableJob(std::string_view(block.data(), static_cast<std::size_t>(n)), utf8))) {
      return false;
    }
    at += static_cast<std::uint64_t>(n);
  }
  return memory_.empty() || sink(PrintableJob(memory_, utf8));
}

bool SpoolJob(const PrintJob& job, bool utf8) {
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
  bool written = WriteJob(fds[1], job, utf8);
  close(fds[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AppendJob(const std::filesystem::path& file, const PrintJob& job, bool utf8, bool chosen) {
  // Never waiting in open: a FIFO without a reader fails at once.
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!chosen) flags |= O_NOFOLLOW;
  Fd out{open(file.c_str(), flags, 0666)};
  if (out.fd < 0) return false;
  struct stat st {};
  if (fstat(out.fd, &st) != 0) return false;
  const bool special = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(chosen && special)) return false;
  return WriteJob(out.fd, job, utf8);
}

std::optional<std::filesystem::path> KeepJob(const std::filesystem::path& beside,
                                             const PrintJob& job, bool utf8) {
  const std::filesystem::path dir = beside.parent_path().empty() ? "." : beside.parent_path();
  const std::string stem = beside.stem().string();
  const std::string extension = beside.extension().string();
  for (int n = 1; n <= kMostKeptNames; ++n) {
    const std::filesystem::path name = dir / (stem + "-" + std::to_string(n) + extension);
    Fd out{
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666)};
    if (out.fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (WriteJob(out.fd, job, utf8)) return name;
    unlink(name.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

void DeliverPrintJob(const PrinterSetting& setting, const PrintJob& job, bool utf8) {
  switch (setting.kind) {
    case PrinterSetting::kNone:
      return;
    case PrinterSetting::kFile:
      if (!AppendJob(setting.file, job, utf8, true)) KeepJob(setting.file, job, utf8);
      return;
    case PrinterSetting::kSpooler:
      if (!SpoolJob(job, utf8) && !AppendJob(setting.file, job, utf8, false)) {
        KeepJob(setting.file, job, utf8);
      }
      return;
  }
}

}  // namespace platform::terminal
