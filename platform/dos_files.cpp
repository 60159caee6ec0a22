#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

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

// The entry of directory dir whose name matches part without regard to
// case; an exact match wins over others.
std::optional<std::string> FindEntry(const fs::path& dir, const std::string& part) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (entry == part) {
      found = entry;
      break;
    }
    if (!found && SameName(entry, part)) found = entry;
  }
  closedir(d);
  return found;
}

// Reading follows links; everything that changes the disk looks at the
// name itself.
enum class Links { kFollow, kRefuse };

bool IsDirectory(const fs::path& p, Links links = Links::kRefuse) {
  struct stat st {};
  const int got = links == Links::kFollow ? stat(p.c_str(), &st) : lstat(p.c_str(), &st);
  return got == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const fs::path& p, Links links = Links::kRefuse) {
  struct stat st {};
  const int got = links == Links::kFollow ? stat(p.c_str(), &st) : lstat(p.c_str(), &st);
  return got == 0 && S_ISREG(st.st_mode);
}

bool IsLink(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether the link p, followed to its end, is inside the (resolved)
// directory root.
bool Inside(const fs::path& p, const fs::path& root) {
  std::error_code error;
  const fs::path target = fs::canonical(p, error);
  if (error) return false;
  auto t = target.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++t) {
    if (t == target.end() || *t != *r) return false;
  }
  return true;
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

// Removes the temporaries a killed run left in dir. A live writer holds a
// lock on its file, so another run's save in progress is never taken.
void ClearStale(const fs::path& dir, std::string_view for_name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    if (IsOwnTemporary(e->d_name, for_name)) stale.emplace_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : stale) {
    const fs::path path = dir / name;
    if (!IsRegularFile(path)) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
}

// DOS opens no read-only file for writing. Here a file is read-only when
// nobody may write it (even the superuser then keeps off) or this user may
// not.
bool ReadOnly(const fs::path& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Links an unnamed file to the name, through the file system's own link
// call for open files (with the privilege for it) or its /proc name.
bool LinkUnnamed(int fd, const fs::path& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

struct DosFiles::Resolved {
  char drive;
  fs::path host;
  bool exists;
  std::vector<std::string> parts;  // host names of the components
};

struct DosFiles::OpenFile {
  int fd = -1;
  bool writing = false;
  bool failed = false;
  fs::path final_path;
  fs::path temp_path;  // empty while the file has no name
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
    if (f->fd >= 0) ::close(f->fd);
    if (f->writing && !f->unnamed) ::unlink(f->temp_path.c_str());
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
  if (!IsDirectory(root) && map_.create_on_use.count(drive) != 0) {
    std::error_code error;
    fs::create_directories(root, error);
    fs::path real = fs::canonical(root, error);
    if (!error) root = real;
  }
  if (!IsDirectory(root)) {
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
  const Links links = for_writing ? Links::kRefuse : Links::kFollow;
  Resolved result{drive, root, true, {}};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    bool last = i + 1 == wanted.size();
    std::optional<std::string> entry = FindEntry(result.host, wanted[i]);
    if (entry && IsLink(result.host / *entry)) {
      // Nothing is created, written or removed through a link. Reading
      // follows a link to a file wherever it points (a data file kept on
      // another disk), but a directory only inside the same drive, so that
      // the names of a drive never reach outside it.
      if (for_writing) return std::nullopt;
      const bool file_link = last && IsRegularFile(result.host / *entry, Links::kFollow);
      if (!file_link && !Inside(result.host / *entry, root)) return std::nullopt;
    }
    if (!entry) {
      if (!last || must_exist) return std::nullopt;
      // A new name, as DOS would store it.
      result.host /= Upper(wanted[i]);
      result.parts.push_back(Upper(wanted[i]));
      result.exists = false;
      return result;
    }
    result.host /= *entry;
    result.parts.push_back(*entry);
    if (!last && !IsDirectory(result.host, links)) return std::nullopt;
  }
  return result;
}

bool DosFiles::MakeDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, false, true);
  if (!r || r->exists || r->parts.empty()) return false;
  if (::mkdir(r->host.c_str(), 0777) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

bool DosFiles::RemoveDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, true, true);
  if (!r || r->parts.empty() || !IsDirectory(r->host)) return false;
  // DOS cannot remove the current directory of a drive.
  if (current_dirs_[r->drive] == r->parts) return false;
  if (::rmdir(r->host.c_str()) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

bool DosFiles::ChangeDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, true, false);
  if (!r || !IsDirectory(r->host, Links::kFollow)) return false;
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
  if (!r || !IsRegularFile(r->host, Links::kFollow)) return kNoFile;
  // Non-blocking, so that a name swapped for a FIFO never hangs the open.
  int fd = ::open(r->host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  auto* f = new OpenFile;
  f->fd = fd;
  files_.push_back(f);
  return static_cast<FileHandle>(files_.size() - 1);
}

FileHandle DosFiles::Create(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, false, true);
  if (!r || r->parts.empty()) return kNoFile;
  struct stat old {};
  if (r->exists) {
    if (::lstat(r->host.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return kNoFile;
    errno = 0;
    if (ReadOnly(r->host, old)) {
      if (errno == EROFS) Report(r->drive, kWriteProtected);
      return kNoFile;
    }
  }
  const fs::path dir = r->host.parent_path();
  const std::string name = r->host.filename().string();
  ClearStale(dir, name);

  auto* f = new OpenFile;
  f->writing = true;
  f->final_path = r->host;
  // An unnamed file leaves nothing behind whenever the run ends; it needs
  // /proc (or the privilege to link open files) to be given its name.
  if (::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0) {
    f->fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    f->unnamed = f->fd >= 0;
  }
  if (!f->unnamed) {
    // A file system without unnamed files: a named one, cleared by the next
    // save, the next start and Remove if this run does not get to it.
    std::string pattern = (dir / ("." + name + std::string(kTemporaryMark) + "XXXXXX")).string();
    f->fd = ::mkstemp(pattern.data());
    f->temp_path = pattern;
  }
  if (f->fd < 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    delete f;
    return kNoFile;
  }
  // Held while the file is written, so that no other run clears it.
  ::flock(f->fd, LOCK_EX | LOCK_NB);
  // A replaced file keeps its owner (where the system lets the owner be
  // given) and its mode: a private file stays private.
  mode_t mode = 0;
  if (r->exists) {
    if (::fchown(f->fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] int same_group = ::fchown(f->fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode = old.st_mode & 0777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    const bool program = Upper(name).ends_with(".EXE");
    mode = (program ? 0777 : 0666) & ~mask;
  }
  ::fchmod(f->fd, mode);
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
    ssize_t n = ::read(f->fd, out + got, wanted - got);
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
  return ::lseek(f->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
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
    n = ::read(f->fd, buf, sizeof buf);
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
    ssize_t n = ::write(f->fd, p, size);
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
    ok = !f->failed && ::fsync(f->fd) == 0;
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
      placed = LinkUnnamed(f->fd, f->final_path);
      bool linked = placed;
      for (int tries = 0; !linked && tries < 16; ++tries) {
        f->temp_path =
            f->final_path.parent_path() / TemporaryName(f->final_path.filename().string());
        linked = LinkUnnamed(f->fd, f->temp_path);
        if (!linked && errno != EEXIST) break;
      }
      if (!linked) {
        f->temp_path.clear();
        ok = false;
      }
    }
    if (ok && !placed) ok = ::rename(f->temp_path.c_str(), f->final_path.c_str()) == 0;
    if (!ok && !f->temp_path.empty()) ::unlink(f->temp_path.c_str());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ok = ::close(f->fd) == 0 && ok;
  } else {
    ok = ::close(f->fd) == 0;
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
  if (!r || !IsRegularFile(r->host)) return false;
  if (::unlink(r->host.c_str()) != 0) {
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
  if (r && IsDirectory(r->host)) ClearStale(r->host, "");
}

}  // namespace platform
