// The printer of a real run. A print job is handed whole to the system's
// print spooler (`lp`, found on PATH and run without a shell, the job on
// its standard input) or appended to a file. VALM_PRINTER chooses:
//   unset or "lp"  the spooler when lp is installed, else PRINTER.TXT in the
//                  directory the program was started in; a job the spooler
//                  refuses goes to that file too, so nothing is lost
//   "file:PATH"    append to PATH
//   "none"         discard
// Anything else counts as unset.
#pragma once

#include <filesystem>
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

// Runs `lp` with the job on its standard input; false when lp is missing
// or fails.
bool SpoolJob(std::string_view job);
bool AppendJob(const std::filesystem::path& file, std::string_view job);

// Delivers a job as the setting says.
void DeliverPrintJob(const PrinterSetting& setting, std::string_view job);

}  // namespace platform::terminal
