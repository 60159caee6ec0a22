#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Splits a DOS path into drive, rooted flag and components.
struct DosPath {
  char drive = 0;
  bool rooted = false;
  std::vector<std::string> parts;
  bool valid = true;
};

DosPath Parse(std::string_view name) {
  DosPath path;
  if (name.size() >= 2 && name[1] == ':') {
    char letter = Upper(name.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') path.valid = false;
    path.drive = letter;
    name.remove_prefix(2);
  }
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) path.rooted = true;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) path.parts.push_back(part);
    part.clear();
  };
  for (char c : name) {
    if (c == '\\' || c == '/') {
      flush();
    } else if (c == '\0' || c == ':') {
      path.valid = false;
    } else {
      part.push_back(c);
    }
  }
  flush();
  return path;
}

// A descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// A directory as held while names are resolved in it: it can be walked
// from and named relative to, never read or written.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names in the directory dir, without "." and "..".
std::vector<std::string> Entries(int dir) {
  std::vector<std::string> names;
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry != "." && entry != "..") names.emplace_back(entry);
  }
  ::closedir(d);
  return names;
}

// The entry of the directory dir whose name matches part without regard to
// case; an exact match wins over others.
std::optional<std::string> FindEntry(int dir, const std::string& part) {
  std::optional<std::string> found;
  for (const std::string& entry : Entries(dir)) {
    if (entry == part) return entry;
    if (!found && SameName(entry, part)) found = entry;
  }
  return found;
}

// A file being written is first a temporary of this pattern beside its
// final name: "." + name + ".new-" + six characters. Where the file system
// allows it the data goes into an unnamed file that gets such a name only
// for the moment between being complete and being renamed into place.
constexpr std::string_view kTemporaryMark = ".new-";
constexpr std::size_t kTemporarySuffix = 6;

std::string TemporaryName(const std::string& name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::minstd_rand next(std::random_device{}());
  std::string out = "." + name + std::string(kTemporaryMark);
  for (std::size_t i = 0; i < kTemporarySuffix; ++i) out += kChars[next() % (sizeof kChars - 1)];
  return out;
}

// Whether entry is a temporary of the program's own pattern, for the file
// for_name (any file when for_name is empty).
bool IsOwnTemporary(std::string_view entry, std::string_view for_name) {
  const std::size_t tail = kTemporaryMark.size() + kTemporarySuffix;
  if (entry.size() < 2 + tail || entry[0] != '.') return false;
  if (entry.substr(entry.size() - tail, kTemporaryMark.size()) != kTemporaryMark) return false;
  return for_name.empty() || SameName(entry.substr(1, entry.size() - 1 - tail), for_name);
}

// The named temporaries this run is writing, for a signal that ends the
// run to remove on the way out (unlinkat is safe in a signal handler).
struct InProgress {
  volatile sig_atomic_t used = 0;
  int dir = -1;
  char name[320] = {};
};
InProgress in_progress[8];

int RememberInProgress(int dir, const std::string& name) {
  if (name.size() >= sizeof in_progress[0].name) return -1;
  for (int i = 0; i < static_cast<int>(std::size(in_progress)); ++i) {
    InProgress& slot = in_progress[i];
    if (slot.used != 0) continue;
    slot.dir = dir;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return i;
  }
  return -1;
}

void ForgetInProgress(int& slot) {
  if (slot >= 0) in_progress[slot].used = 0;
  slot = -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry's own status in the directory dir, a link not followed.
std::optional<struct stat> EntryStatus(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

// Removes the temporaries a killed run left in the directory dir. A live
// writer holds a lock on its file, so another run's save in progress is
// never taken.
void ClearStale(int dir, std::string_view for_name) {
  std::vector<std::string> stale;
  for (const std::string& entry : Entries(dir)) {
    if (IsOwnTemporary(entry, for_name)) stale.push_back(entry);
  }
  for (const std::string& name : stale) {
    const Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Only the file locked here: the name may have been given to another.
    const std::optional<struct stat> named = EntryStatus(dir, name);
    if (named && SameFile(*named, st)) ::unlinkat(dir, name.c_str(), 0);
  }
}

// A named temporary for the file name in dir, for a file system without
// unnamed files, made without following a link and closed on exec. It is
// locked before anything is written, and a run clearing stale temporaries
// may take the name only in the moment between the creation and the lock:
// a file that lost its name so is given up for another.
Fd CreateLockedTemporary(int dir, const std::string& name, std::string& temp_name,
                         const std::function<void()>& made) {
  for (int tries = 0; tries < 16; ++tries) {
    const std::string candidate = TemporaryName(name);
    Fd fd(::openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0600));
    if (!fd && errno == EEXIST) continue;
    if (!fd) return fd;
    if (made) made();
    int locked = 0;
    do {
      locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // A file system without locks: no other run can clear it either.
    if (locked != 0) {
      temp_name = candidate;
      return fd;
    }
    struct stat mine {};
    const std::optional<struct stat> named = EntryStatus(dir, candidate);
    if (::fstat(fd.get(), &mine) == 0 && mine.st_nlink > 0 && named && SameFile(mine, *named)) {
      temp_name = candidate;
      return fd;
    }
  }
  errno = EEXIST;
  return Fd();
}

// DOS opens no read-only file for writing. Here a file is read-only when
// nobody may write it (even the superuser then keeps off) or this user may
// not.
bool ReadOnly(int dir, const std::string& name, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(dir, name.c_str(), W_OK, 0) != 0;
}

// Links an unnamed file to the name in dir, through the file system's own
// link call for open files (with the privilege for it) or its /proc name.
bool LinkUnnamed(int fd, int dir, const std::string& name) {
  if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Whether the open directory fd lies inside the (resolved) directory root;
// host is its name, for a system without /proc.
bool WithinRoot(int fd, const fs::path& host, const fs::path& root) {
  std::error_code error;
  fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (error) real = fs::canonical(host, error);
  if (error) return false;
  auto t = real.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++t) {
    if (t == real.end() || *t != *r) return false;
  }
  return true;
}

}  // namespace

// A name resolved into the directory that holds it, held open: what is done
// with the name is done relative to that directory, so a directory swapped
// for a link after the walk is never followed.
struct DosFiles::Resolved {
  char drive;
  fs::path host;  // for messages, HostPath and the current directory
  bool exists;
  std::vector<std::string> parts;  // host names of the components
  Fd dir;                          // the directory holding the last component
  std::string name;                // its host name there; empty for the drive's root
};

struct DosFiles::OpenFile {
  Fd fd;
  bool writing = false;
  bool failed = false;
  Fd dir;  // where a written file goes
  std::string final_name;
  std::string temp_name;  // empty while the file has no name
  int temp_slot = -1;     // its place among the files in progress
  bool unnamed = false;
  std::string pending;  // bytes read ahead by ReadLine
  bool eof = false;
};

DriveMap DefaultDriveMap(const fs::path& start_directory) {
  DriveMap map;
  map.drives['A'] = start_directory;
  fs::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    data = fs::path(home) / ".local" / "share";
  }
  if (!data.empty()) {
    map.drives['C'] = data / "valm" / "drive-c";
    map.create_on_use.insert('C');
  }
  // "C=/some/dir:D=/other": a separator is a colon followed by "X=".
  if (const char* setting = std::getenv("VALM_DRIVES"); setting != nullptr) {
    std::string text = setting;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = start;
      while (end < text.size()) {
        if (text[end] == ':' && end + 2 < text.size() && text[end + 2] == '=') break;
        ++end;
      }
      std::string entry = text.substr(start, end - start);
      if (entry.size() >= 3 && entry[1] == '=') {
        char letter = Upper(entry.substr(0, 1))[0];
        if (letter >= 'A' && letter <= 'H') {
          map.drives[letter] = fs::path(entry.substr(2));
          map.create_on_use.erase(letter);
        }
      }
      start = end + 1;
    }
  }
  if (const char* cur = std::getenv("VALM_CURRENT_DRIVE"); cur != nullptr && cur[0] != '\0') {
    char letter = Upper(std::string_view(cur, 1))[0];
    if (map.drives.count(letter) != 0) map.current = letter;
  }
  return map;
}

// A drive's own directory may be a link (a home on another disk): it is
// resolved once, here, so that nothing below the drive changes with it.
DosFiles::DosFiles(DriveMap map) : map_(std::move(map)) {
  for (auto& [letter, root] : map_.drives) {
    std::error_code error;
    fs::path real = fs::canonical(root, error);
    if (!error) root = real;
  }
}

DosFiles::~DosFiles() {
  for (OpenFile* f : files_) {
    if (f == nullptr) continue;
    if (f->writing && !f->temp_name.empty()) ::unlinkat(f->dir.get(), f->temp_name.c_str(), 0);
    ForgetInProgress(f->temp_slot);
    delete f;
  }
}

int DosFiles::GetDefaultDrive() const { return map_.current - 'A'; }

void DosFiles::SelectDrive(int drive) {
  if (drive < 0 || drive > 25) return;
  char letter = static_cast<char>('A' + drive);
  if (map_.drives.count(letter) != 0) map_.current = letter;
}

void DosFiles::Report(char drive, uint16_t code) {
  if (handler_ == nullptr) return;
  CriticalError error;
  error.flags_and_drive = static_cast<uint16_t>(drive - 'A');
  error.error_code = code;
  handler_(error);
}

std::optional<DosFiles::Resolved> DosFiles::Resolve(std::string_view dos_name, bool must_exist,
                                                    bool for_writing) {
  DosPath path = Parse(dos_name);
  char drive = path.drive != 0 ? path.drive : map_.current;
  if (!path.valid) return std::nullopt;
  auto mapped = map_.drives.find(drive);
  if (mapped == map_.drives.end()) {
    Report(drive, kDriveNotReady);
    return std::nullopt;
  }
  fs::path& root = mapped->second;
  Fd at(::open(root.c_str(), kDirectoryFlags | O_NOFOLLOW));
  if (!at && map_.create_on_use.count(drive) != 0) {
    std::error_code error;
    fs::create_directories(root, error);
    fs::path real = fs::canonical(root, error);
    if (!error) root = real;
    at = Fd(::open(root.c_str(), kDirectoryFlags | O_NOFOLLOW));
  }
  if (!at) {
    Report(drive, kDriveNotReady);
    return std::nullopt;
  }
  std::vector<std::string> wanted;
  if (!path.rooted) wanted = current_dirs_[drive];
  for (const std::string& part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (wanted.empty()) return std::nullopt;  // above the drive's root
      wanted.pop_back();
      continue;
    }
    wanted.push_back(part);
  }
  // Walked one directory at a time, each opened relative to the one before
  // and held, so that a directory swapped for a link half-way is never
  // walked through.
  Resolved result{drive, root, true, {}, {}, {}};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const bool last = i + 1 == wanted.size();
    const std::optional<std::string> entry = FindEntry(at.get(), wanted[i]);
    if (!entry) {
      if (!last || must_exist) return std::nullopt;
      // A new name, as DOS would store it.
      result.name = Upper(wanted[i]);
      result.host /= result.name;
      result.parts.push_back(result.name);
      result.exists = false;
      result.dir = std::move(at);
      if (step_hook_) step_hook_(Step::kResolved);
      return result;
    }
    const std::optional<struct stat> own = EntryStatus(at.get(), *entry);
    if (!own) return std::nullopt;
    const bool link = S_ISLNK(own->st_mode);
    // Nothing is created, written or removed through a link. Reading
    // follows a link to a file wherever it points (a data file kept on
    // another disk), but a directory only inside the same drive, so that
    // the names of a drive never reach outside it.
    if (link && for_writing) return std::nullopt;
    result.host /= *entry;
    result.parts.push_back(*entry);
    if (last) {
      if (link) {
        struct stat target {};
        const bool file =
            ::fstatat(at.get(), entry->c_str(), &target, 0) == 0 && S_ISREG(target.st_mode);
        const Fd linked(::openat(at.get(), entry->c_str(), kDirectoryFlags));
        if (!file && (!linked || !WithinRoot(linked.get(), result.host, root))) {
          return std::nullopt;
        }
      }
      result.name = *entry;
      result.dir = std::move(at);
      if (step_hook_) step_hook_(Step::kResolved);
      return result;
    }
    Fd next(::openat(at.get(), entry->c_str(), kDirectoryFlags | (link ? 0 : O_NOFOLLOW)));
    struct stat st {};
    if (!next || ::fstat(next.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (link && !WithinRoot(next.get(), result.host, root)) return std::nullopt;
    at = std::move(next);
  }
  result.dir = std::move(at);
  if (step_hook_) step_hook_(Step::kResolved);
  return result;
}

bool DosFiles::MakeDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, false, true);
  if (!r || r->exists || r->parts.empty()) return false;
  if (::mkdirat(r->dir.get(), r->name.c_str(), 0777) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

bool DosFiles::RemoveDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, true, true);
  if (!r || r->parts.empty()) return false;
  const std::optional<struct stat> st = EntryStatus(r->dir.get(), r->name);
  if (!st || !S_ISDIR(st->st_mode)) return false;
  // DOS cannot remove the current directory of a drive.
  if (current_dirs_[r->drive] == r->parts) return false;
  if (::unlinkat(r->dir.get(), r->name.c_str(), AT_REMOVEDIR) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

bool DosFiles::ChangeDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, true, false);
  if (!r) return false;
  struct stat st {};
  if (!r->name.empty() &&
      (::fstatat(r->dir.get(), r->name.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode))) {
    return false;
  }
  current_dirs_[r->drive] = r->parts;
  return true;
}

std::string DosFiles::CurrentDirectory(char drive) const {
  std::string out = "\\";
  auto it = current_dirs_.find(drive);
  if (it == current_dirs_.end()) return out;
  for (std::size_t i = 0; i < it->second.size(); ++i) {
    if (i != 0) out += '\\';
    out += it->second[i];
  }
  return out;
}

FileHandle DosFiles::Open(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, true, false);
  if (!r || r->name.empty()) return kNoFile;
  // Non-blocking, so that a name swapped for a FIFO never hangs the open.
  Fd fd(::openat(r->dir.get(), r->name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kNoFile;
  auto* f = new OpenFile;
  f->fd = std::move(fd);
  files_.push_back(f);
  return static_cast<FileHandle>(files_.size() - 1);
}

FileHandle DosFiles::Create(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, false, true);
  if (!r || r->parts.empty()) return kNoFile;
  const int dir = r->dir.get();
  struct stat old {};
  if (r->exists) {
    const std::optional<struct stat> st = EntryStatus(dir, r->name);
    if (!st || !S_ISREG(st->st_mode)) return kNoFile;
    old = *st;
    errno = 0;
    if (ReadOnly(dir, r->name, old)) {
      if (errno == EROFS) Report(r->drive, kWriteProtected);
      return kNoFile;
    }
  }
  ClearStale(dir, r->name);

  auto* f = new OpenFile;
  f->writing = true;
  f->final_name = r->name;
  // An unnamed file leaves nothing behind whenever the run ends; it needs
  // /proc (or the privilege to link open files) to be given its name.
  if (!named_temporaries_ && (::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0)) {
    f->fd = Fd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    f->unnamed = static_cast<bool>(f->fd);
  }
  if (!f->unnamed) {
    // From its creation to its registration no signal ends the run, so a
    // signal's way out always knows the name to remove.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    f->fd = CreateLockedTemporary(dir, r->name, f->temp_name, [this] {
      if (step_hook_) step_hook_(Step::kTemporaryMade);
    });
    if (f->fd) f->temp_slot = RememberInProgress(dir, f->temp_name);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
  }
  if (!f->fd) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    delete f;
    return kNoFile;
  }
  // Held while the file is written, so that no other run clears it.
  if (f->unnamed) ::flock(f->fd.get(), LOCK_EX | LOCK_NB);
  // A replaced file keeps its owner (where the system lets the owner be
  // given) and its mode: a private file stays private.
  mode_t mode = 0;
  if (r->exists) {
    if (::fchown(f->fd.get(), old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] int same_group = ::fchown(f->fd.get(), static_cast<uid_t>(-1), old.st_gid);
    }
    mode = old.st_mode & 0777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    const bool program = Upper(r->name).ends_with(".EXE");
    mode = (program ? 0777 : 0666) & ~mask;
  }
  ::fchmod(f->fd.get(), mode);
  f->dir = std::move(r->dir);
  files_.push_back(f);
  return static_cast<FileHandle>(files_.size() - 1);
}

DosFiles::OpenFile* DosFiles::Get(FileHandle file) {
  if (file < 0 || static_cast<std::size_t>(file) >= files_.size()) return nullptr;
  return files_[static_cast<std::size_t>(file)];
}

int DosFiles::ReadRecords(FileHandle file, void* buffer, std::size_t record_size, int count) {
  OpenFile* f = Get(file);
  if (f == nullptr || f->writing || record_size == 0 || count < 0) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  std::size_t wanted = record_size * static_cast<std::size_t>(count);
  std::size_t got = std::min(wanted, f->pending.size());
  std::memcpy(out, f->pending.data(), got);
  f->pending.erase(0, got);
  while (got < wanted) {
    ssize_t n = ::read(f->fd.get(), out + got, wanted - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      f->eof = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  std::size_t records = (got + record_size - 1) / record_size;
  std::memset(out + got, 0, records * record_size - got);
  return static_cast<int>(records);
}

bool DosFiles::Seek(FileHandle file, std::uint64_t offset) {
  OpenFile* f = Get(file);
  if (f == nullptr || f->writing) return false;
  f->pending.clear();
  f->eof = false;
  return ::lseek(f->fd.get(), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool DosFiles::AtEnd(FileHandle file) {
  OpenFile* f = Get(file);
  if (f == nullptr || f->writing) return true;
  if (!f->pending.empty()) return false;
  // Big enough that skipping a long line takes few reads, small enough to
  // keep the memory of a read constant.
  char buf[64 * 1024];
  ssize_t n;
  do {
    n = ::read(f->fd.get(), buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return true;
  f->pending.assign(buf, static_cast<std::size_t>(n));
  return false;
}

bool DosFiles::ReadLine(FileHandle file, std::string& line, std::size_t max_chars) {
  line.clear();
  if (AtEnd(file)) return false;
  OpenFile* f = Get(file);
  // Memory stays within the read-ahead block and max_chars, however long
  // the line: what is past max_chars is read and dropped.
  while (true) {
    const std::size_t nl = f->pending.find('\n');
    const std::size_t take = nl == std::string::npos ? f->pending.size() : nl;
    if (line.size() < max_chars + 1) {
      line.append(f->pending, 0, std::min(take, max_chars + 1 - line.size()));
    }
    if (nl != std::string::npos) {
      f->pending.erase(0, nl + 1);
      break;
    }
    f->pending.clear();
    if (AtEnd(file)) break;
  }
  // One character more than asked is kept until here: the CR of a CR LF
  // right after max_chars characters then goes with the cut.
  if (line.size() > max_chars) {
    line.resize(max_chars);
  } else if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return true;
}

bool DosFiles::Write(FileHandle file, const void* data, std::size_t size) {
  OpenFile* f = Get(file);
  if (f == nullptr || !f->writing || f->failed) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(f->fd.get(), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f->failed = true;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool DosFiles::Close(FileHandle file) {
  OpenFile* f = Get(file);
  if (f == nullptr) return false;
  bool ok = true;
  if (f->writing) {
    const int dir = f->dir.get();
    ok = !f->failed && ::fsync(f->fd.get()) == 0;
    // A signal that ends the program waits until the name is gone again:
    // only a SIGKILL can come between the link and the rename, and what it
    // leaves is a whole file that the next save, start or Remove clears.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool placed = false;
    if (ok && f->unnamed) {
      // Complete: a new name is given to it directly; an old file is
      // replaced through a name of the temporary pattern, kept only until
      // the rename.
      placed = LinkUnnamed(f->fd.get(), dir, f->final_name);
      bool linked = placed;
      for (int tries = 0; !linked && tries < 16; ++tries) {
        f->temp_name = TemporaryName(f->final_name);
        linked = LinkUnnamed(f->fd.get(), dir, f->temp_name);
        if (!linked && errno != EEXIST) break;
      }
      if (!linked) {
        f->temp_name.clear();
        ok = false;
      }
    }
    if (ok && !placed) {
      ok = ::renameat(dir, f->temp_name.c_str(), dir, f->final_name.c_str()) == 0;
    }
    if (!ok && !f->temp_name.empty()) ::unlinkat(dir, f->temp_name.c_str(), 0);
    ForgetInProgress(f->temp_slot);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ok = ::close(f->fd.release()) == 0 && ok;
  } else {
    ok = ::close(f->fd.release()) == 0;
  }
  delete f;
  files_[static_cast<std::size_t>(file)] = nullptr;
  while (!files_.empty() && files_.back() == nullptr) files_.pop_back();
  return ok;
}

void DosFiles::Discard(FileHandle file) {
  OpenFile* f = Get(file);
  if (f == nullptr) return;
  if (f->writing) f->failed = true;
  Close(file);
}

bool DosFiles::Delete(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, true, true);
  if (!r || r->name.empty()) return false;
  const std::optional<struct stat> st = EntryStatus(r->dir.get(), r->name);
  if (!st || !S_ISREG(st->st_mode)) return false;
  if (::unlinkat(r->dir.get(), r->name.c_str(), 0) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

std::optional<fs::path> DosFiles::HostPath(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, true, false);
  if (!r) return std::nullopt;
  return r->host;
}

void DosFiles::ClearStaleTemporaries(std::string_view dos_directory) {
  std::optional<Resolved> r = Resolve(dos_directory, true, true);
  if (!r) return;
  if (r->name.empty()) {
    ClearStale(r->dir.get(), "");
    return;
  }
  const Fd dir(::openat(r->dir.get(), r->name.c_str(), kDirectoryFlags | O_NOFOLLOW));
  struct stat st {};
  if (dir && ::fstat(dir.get(), &st) == 0 && S_ISDIR(st.st_mode)) ClearStale(dir.get(), "");
}

void RemoveFilesInProgress() {
  for (InProgress& slot : in_progress) {
    if (slot.used == 0) continue;
    ::unlinkat(slot.dir, slot.name, 0);
    slot.used = 0;
  }
}

}  // namespace platform
