#include "tools/project/chart_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

namespace project {

namespace {

// The named temporary being written, for a signal that ends the tool to
// remove on its way out.
int armed_dir = -1;
char armed_name[512] = {};
volatile sig_atomic_t armed = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous[std::size(kEndingSignals)];

void RemoveOnSignal(int sig) {
  if (armed != 0) ::unlinkat(armed_dir, armed_name, 0);
  armed = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
  }
  ::raise(sig);
}

void Arm(int dir, const std::string& name) {
  if (name.size() >= sizeof armed_name) return;
  armed_dir = dir;
  std::memcpy(armed_name, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveOnSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &action, &previous[i]);
  }
}

void Disarm() {
  if (armed == 0) return;
  armed = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &previous[i], nullptr);
  }
}

// Every signal held off while a name is given, taken or moved.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

std::string TemporaryName(const std::string& name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::minstd_rand next(std::random_device{}());
  std::string out = "." + name + ".new-";
  for (int i = 0; i < 6; ++i) out += kChars[next() % (sizeof kChars - 1)];
  return out;
}

// Gives the unnamed file fd the name in dir: through the link call for open
// files (with the privilege for it) or its /proc name.
bool LinkUnnamed(int fd, int dir, const std::string& name) {
  if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Removes the temporaries of the chart name that a killed run left in dir
// (only a SIGKILL between naming a whole chart and moving it can leave
// one); another run's chart in progress is locked and stays.
void ClearStale(int dir, const std::string& name) {
  const std::string prefix = "." + name + ".new-";
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry.size() == prefix.size() + 6 && entry.starts_with(prefix)) stale.emplace_back(entry);
  }
  ::closedir(d);
  for (const std::string& entry : stale) {
    const int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dir, entry.c_str(), 0);
    }
    ::close(fd);
  }
}

}  // namespace

ChartFile::~ChartFile() { Discard(); }

bool ChartFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  auto fail = [&](int reason) {
    error = "cannot write " + path + ": " + std::strerror(reason);
    Discard();
    return false;
  };
  const std::filesystem::path where(path);
  const std::string name = where.filename().string();
  const std::string dir = where.parent_path().empty() ? "." : where.parent_path().string();
  if (name.empty() || name == "." || name == "..") return fail(EISDIR);
  dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0) return fail(errno);
  int fd = -1;
  if (::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0) {
    fd = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd >= 0;
  }
  for (int tries = 0; fd < 0 && tries < 16; ++tries) {
    const SignalsHeld held;
    const std::string candidate = TemporaryName(name);
    fd = ::openat(dir_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    if (fd >= 0) {
      temp_name_ = candidate;
      Arm(dir_, temp_name_);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) return fail(errno);
  // Held while it is written and named, so that no other run clears it.
  ::flock(fd, LOCK_EX | LOCK_NB);
  ClearStale(dir_, name);
  // A chart written over keeps the old one's mode.
  struct stat old {};
  if (::fstatat(dir_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int reason = errno;
    ::close(fd);
    return fail(reason);
  }
  return true;
}

bool ChartFile::Commit(std::string& error) {
  if (stream_ == nullptr) return false;
  if (std::fflush(stream_) != 0) Failed(errno);
  if (error_ == 0 && ::fsync(::fileno(stream_)) != 0) Failed(errno);
  if (error_ == 0) {
    const SignalsHeld held;
    const std::string name = std::filesystem::path(path_).filename().string();
    bool named = !unnamed_;
    for (int tries = 0; !named && tries < 16; ++tries) {
      temp_name_ = TemporaryName(name);
      named = LinkUnnamed(::fileno(stream_), dir_, temp_name_);
      if (!named && errno != EEXIST) break;
    }
    if (!named) {
      Failed(errno);
      temp_name_.clear();
    } else if (::renameat(dir_, temp_name_.c_str(), dir_, name.c_str()) == 0) {
      temp_name_.clear();
    } else {
      Failed(errno);
    }
    // What is left to remove goes in Discard, still with signals held.
    if (error_ != 0) Discard();
  }
  if (stream_ != nullptr && std::fclose(stream_) != 0) Failed(errno);
  stream_ = nullptr;
  Discard();
  if (error_ != 0) {
    error = "cannot write " + path_ + ": " + std::strerror(error_);
    return false;
  }
  return true;
}

void ChartFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temp_name_.empty()) ::unlinkat(dir_, temp_name_.c_str(), 0);
  temp_name_.clear();
  Disarm();
  if (dir_ >= 0) ::close(dir_);
  dir_ = -1;
}

}  // namespace project
