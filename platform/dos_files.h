// DOS-style files, directories and drives on a host file system.
//
// Drive letters A to H are mapped to host directories. A DOS name
// ("valmor.het", "C:\VALM\VALMOR.EXE", "\VALM") is resolved inside the
// directory of its drive, component by component and without regard to
// case. Nothing resolves outside the drive's directory: ".." above the
// drive root and host absolute paths are refused. A drive's own directory
// may be a symbolic link, resolved once when the drives are set up. Below
// it, reading (open, change directory) follows links; nothing is created,
// written or removed through one.
//
// An unmapped letter, or a mapped directory that does not exist, is a drive
// that is not ready: the operation fails and the critical-error handler in
// force (if any) is told first, as DOS would call interrupt 24h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the system passes to a critical-error handler.
struct CriticalError {
  uint16_t flags_and_drive = 0;  // AH: flags, AL: drive number (0 = A)
  uint16_t error_code = 0;       // low byte: 0 write-protected, 2 not ready
  uint16_t device_segment = 0;
  uint16_t device_offset = 0;
};

inline constexpr uint16_t kWriteProtected = 0;
inline constexpr uint16_t kDriveNotReady = 2;
inline constexpr uint16_t kWriteFault = 10;

using CriticalErrorHandler = void (*)(const CriticalError&);

// The mapping of drive letters to host directories and the default drive.
struct DriveMap {
  std::map<char, std::filesystem::path> drives;  // upper-case letters
  std::set<char> create_on_use;                  // directories made when first used
  char current = 'A';
};

// The drive map of a real run: the directory the program is started in is
// drive A, the current drive; drive C is a per-user directory created when
// first used. VALM_DRIVES ("C=/some/dir:D=/other") replaces or adds
// letters; VALM_CURRENT_DRIVE names the current drive. Unknown entries are
// ignored.
DriveMap DefaultDriveMap(const std::filesystem::path& start_directory);

using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

class DosFiles {
 public:
  explicit DosFiles(DriveMap map);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Critical-error vector: get and set.
  CriticalErrorHandler GetCriticalErrorHandler() const { return handler_; }
  void SetCriticalErrorHandler(CriticalErrorHandler handler) { handler_ = handler; }

  // Drives: 0 = A.
  int GetDefaultDrive() const;
  void SelectDrive(int drive);

  // Directory services. Make and remove report failure only through the
  // critical-error handler, as DOS callers here use them; they still
  // return whether they worked.
  bool MakeDirectory(std::string_view dos_path);
  bool RemoveDirectory(std::string_view dos_path);
  bool ChangeDirectory(std::string_view dos_path);

  // Files. Open for reading an existing file; Create makes a new file or
  // replaces an existing one. A created file is written beside its final
  // name (unnamed where the file system allows it) and moved into place by
  // a successful Close, so a failed write or a kill never destroys the old
  // file and leaves no partial file. A replaced file's mode and owner carry
  // over; a read-only file (one nobody, or this user, may write) is not
  // replaced. A new name ending in ".EXE" is made executable: a program.
  FileHandle Open(std::string_view dos_name);
  FileHandle Create(std::string_view dos_name);

  // Reads up to count records of record_size bytes into buffer. A last
  // partial record is completed with zero bytes and counts as a record.
  // Returns the number of records read, or -1 on a read error.
  int ReadRecords(FileHandle file, void* buffer, std::size_t record_size, int count);
  // Positions a reading file at a byte offset.
  bool Seek(FileHandle file, std::uint64_t offset);
  bool AtEnd(FileHandle file);
  // Reads one text line without its CR LF / LF end, keeping at most
  // max_chars characters of it (the rest is skipped); false at the end.
  // Memory stays bounded whatever the line's length.
  bool ReadLine(FileHandle file, std::string& line, std::size_t max_chars);
  // Writes bytes to a created file; false when they could not all be
  // written (the file is then discarded at Close).
  bool Write(FileHandle file, const void* data, std::size_t size);
  // Closes a file; for a created file, moves it into place. False when the
  // file could not be completed.
  bool Close(FileHandle file);
  // Closes a created file without putting it in place.
  void Discard(FileHandle file);
  bool Delete(std::string_view dos_name);
  // Removes the named temporaries that a killed run left in a directory
  // ("" for the current one); another run's file in progress stays.
  void ClearStaleTemporaries(std::string_view dos_directory);

  // Host path of an existing file or directory, for the program's own
  // copying and for tests; nullopt when it does not resolve.
  std::optional<std::filesystem::path> HostPath(std::string_view dos_name);
  const DriveMap& Map() const { return map_; }
  // Writes every created file under a temporary name, as on a file system
  // without unnamed files.
  void UseNamedTemporaries(bool on) { named_temporaries_ = on; }
  // The moments a test may change the disk at: a name has been resolved and
  // is about to be used (a directory swapped for a link), and a named
  // temporary has just been made (another run clearing stale ones).
  enum class Step { kResolved, kTemporaryMade };
  void SetStepHook(std::function<void(Step)> hook) { step_hook_ = std::move(hook); }
  // Current directory of a drive as a DOS path ("\" or "\VALM").
  std::string CurrentDirectory(char drive) const;

 private:
  struct Resolved;
  struct OpenFile;
  std::optional<Resolved> Resolve(std::string_view dos_name, bool must_exist, bool for_writing);
  void Report(char drive, uint16_t code);
  OpenFile* Get(FileHandle file);

  DriveMap map_;
  std::map<char, std::vector<std::string>> current_dirs_;  // components
  CriticalErrorHandler handler_ = nullptr;
  std::vector<OpenFile*> files_;
  std::function<void(Step)> step_hook_;
  bool named_temporaries_ = false;
};

// Removes the named temporaries of the files being written: for a signal
// that ends the program, on its way out. Safe in a signal handler.
void RemoveFilesInProgress();

}  // namespace platform
