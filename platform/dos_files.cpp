#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

bool IsDirectory(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsLink(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
  fs::path temp_path;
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

DosFiles::DosFiles(DriveMap map) : map_(std::move(map)) {}

DosFiles::~DosFiles() {
  for (OpenFile* f : files_) {
    if (f == nullptr) continue;
    if (f->fd >= 0) ::close(f->fd);
    if (f->writing) ::unlink(f->temp_path.c_str());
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

std::optional<DosFiles::Resolved> DosFiles::Resolve(std::string_view dos_name, bool must_exist) {
  DosPath path = Parse(dos_name);
  char drive = path.drive != 0 ? path.drive : map_.current;
  if (!path.valid) return std::nullopt;
  auto mapped = map_.drives.find(drive);
  if (mapped == map_.drives.end()) {
    Report(drive, kDriveNotReady);
    return std::nullopt;
  }
  fs::path root = mapped->second;
  if (!IsDirectory(root) && map_.create_on_use.count(drive) != 0) {
    std::error_code ignored;
    fs::create_directories(root, ignored);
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
  Resolved result{drive, root, true, {}};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    bool last = i + 1 == wanted.size();
    std::optional<std::string> entry = FindEntry(result.host, wanted[i]);
    if (entry && IsLink(result.host / *entry)) return std::nullopt;  // links are refused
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
    if (!last && !IsDirectory(result.host)) return std::nullopt;
  }
  return result;
}

bool DosFiles::MakeDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, false);
  if (!r || r->exists || r->parts.empty()) return false;
  if (::mkdir(r->host.c_str(), 0777) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

bool DosFiles::RemoveDirectory(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path, true);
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
  std::optional<Resolved> r = Resolve(dos_path, true);
  if (!r || !IsDirectory(r->host)) return false;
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
  std::optional<Resolved> r = Resolve(dos_name, true);
  if (!r || !IsRegularFile(r->host)) return kNoFile;
  int fd = ::open(r->host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  auto* f = new OpenFile;
  f->fd = fd;
  files_.push_back(f);
  return static_cast<FileHandle>(files_.size() - 1);
}

FileHandle DosFiles::Create(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, false);
  if (!r || r->parts.empty()) return kNoFile;
  if (r->exists && !IsRegularFile(r->host)) return kNoFile;
  std::string name = r->host.filename().string();
  std::string pattern = (r->host.parent_path() / ("." + name + ".new-XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return kNoFile;
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool program = Upper(name).ends_with(".EXE");
  ::fchmod(fd, (program ? 0777 : 0666) & ~mask);
  auto* f = new OpenFile;
  f->fd = fd;
  f->writing = true;
  f->final_path = r->host;
  f->temp_path = pattern;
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
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(f->fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return true;
  f->pending.assign(buf, static_cast<std::size_t>(n));
  return false;
}

bool DosFiles::ReadLine(FileHandle file, std::string& line) {
  line.clear();
  if (AtEnd(file)) return false;
  OpenFile* f = Get(file);
  while (true) {
    std::size_t nl = f->pending.find('\n');
    if (nl != std::string::npos) {
      line += f->pending.substr(0, nl);
      f->pending.erase(0, nl + 1);
      break;
    }
    line += f->pending;
    f->pending.clear();
    if (AtEnd(file)) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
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
    ok = ::close(f->fd) == 0 && ok;
    if (ok) ok = ::rename(f->temp_path.c_str(), f->final_path.c_str()) == 0;
    if (!ok) ::unlink(f->temp_path.c_str());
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
  std::optional<Resolved> r = Resolve(dos_name, true);
  if (!r || !IsRegularFile(r->host)) return false;
  if (::unlink(r->host.c_str()) != 0) {
    if (errno == EROFS) Report(r->drive, kWriteProtected);
    return false;
  }
  return true;
}

std::optional<fs::path> DosFiles::HostPath(std::string_view dos_name) {
  std::optional<Resolved> r = Resolve(dos_name, true);
  if (!r) return std::nullopt;
  return r->host;
}

}  // namespace platform
