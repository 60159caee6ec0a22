// The printer of a real run. A print job is handed whole to the system's
// print spooler (`lp`, found on PATH and run without a shell, the job on
// its standard input) or appended to a file. VALM_PRINTER chooses:
//   unset or "lp"  the spooler when lp is installed, else PRINTER.TXT in the
//                  directory the program was started in; a job the spooler
//                  refuses goes to that file too, so nothing is lost
//   "file:PATH"    append to PATH
//   "none"         discard
// Anything else counts as unset.
//
// PRINTER.TXT is only ever a plain file of its own: a link there is not
// followed, and a FIFO, device or directory there is not waited on or
// written into. A PATH that is chosen may be a link, a device or a FIFO
// with a reader, opened without waiting. A job that cannot be delivered to
// its file is kept beside it under a new name (PRINTER-1.TXT, ...), made
// afresh, never through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::terminal {

struct PrinterSetting {
  enum Kind { kSpooler, kFile, kNone };
  Kind kind = kSpooler;
  std::filesystem::path file;  // kFile, and the spooler's fall-back
};

PrinterSetting ParsePrinterSetting(const char* value, const std::filesystem::path& start_directory);

// Bytes as the spooler or the file gets them: code page 437 above 127 as
// UTF-8 when the locale is UTF-8; control bytes (CR, LF, FF) as they are.
std::string PrintableJob(std::string_view job, bool utf8);

// A print job collected a character at a time: in memory up to a bound,
// then in an unnamed temporary file, so that a job of any length takes
// constant memory.
class PrintJob {
 public:
  PrintJob() = default;
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void Add(char c);
  bool Empty() const { return memory_.empty() && spilled_ == 0; }
  void Clear();
  // Hands the job to sink in pieces, in order, as PrintableJob makes them;
  // false when a piece could not be read back or sink refused one.
  bool ForEachPiece(bool utf8, const std::function<bool(std::string_view)>& sink) const;

 private:
  bool Spill();
  std::string memory_;
  int spill_fd_ = -1;
  std::uint64_t spilled_ = 0;
};

// Runs `lp` with the job on its standard input; false when lp is missing
// or fails.
bool SpoolJob(const PrintJob& job, bool utf8);
// Appends the job to file; chosen says whether the user named the file
// (links, devices and FIFOs allowed) or it is the fall-back PRINTER.TXT.
bool AppendJob(const std::filesystem::path& file, const PrintJob& job, bool utf8, bool chosen);
// Writes the job to a new file beside `beside`; where it went.
std::optional<std::filesystem::path> KeepJob(const std::filesystem::path& beside,
                                             const PrintJob& job, bool utf8);

// Delivers a job as the setting says.
void DeliverPrintJob(const PrinterSetting& setting, const PrintJob& job, bool utf8);

}  // namespace platform::terminal
