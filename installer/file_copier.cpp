#include "installer/file_copier.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"
#include "formats/topic_file.h"
#include "installer/installer.h"
#include "platform/distributed_files.h"
#include "platform/platform.h"
#include "platform/words.h"
#include "settings/settings.h"

namespace installer {

namespace {

constexpr std::size_t kBlockRecordBytes = 128;
constexpr int kBlockRecords = 32;
constexpr std::size_t kTopicRecordBytes = formats::kTopicRecordBytes;

constexpr int16_t kErrorColumn = 49;
constexpr int16_t kErrorRow = 15;
constexpr int16_t kProgressColumn = 50;
constexpr int16_t kProgressRow = 16;

std::string DestinationName(const std::string& name, int16_t style) {
  std::string destination(1, ChosenDrive);
  destination += style == kIntoInstallDirectory ? ":\\valm\\" : ":";
  return destination + name;
}

// what: the words' key of "UNABLE TO READ " or "UNABLE TO WRITE ".
void ReportUnableTo(std::string_view what, const std::string& name) {
  console::WriteAt(platform::Word(what) + name, kErrorColumn, kErrorRow);
}

// Opens the source and the destination, with the screen lines of both.
bool OpenPair(const std::string& name, int16_t style, int blank_cells, platform::FileHandle& source,
              platform::FileHandle& destination) {
  source = settings::GuardedOpen(name, settings::FileMode::Open);
  if (source == platform::kNoFile) {
    ReportUnableTo("installer.cannot-read", name);
    return false;
  }
  console::WriteAt(std::string(static_cast<std::size_t>(blank_cells), ' '), kProgressColumn,
                   kProgressRow);
  console::WriteAt(platform::Word("installer.now-reading") + name, kProgressColumn, kProgressRow);
  destination = settings::GuardedOpen(DestinationName(name, style), settings::FileMode::Create);
  if (destination == platform::kNoFile) {
    ReportUnableTo("installer.cannot-write", name);
    return false;
  }
  return true;
}

}  // namespace

bool BlockCopy(const std::string& name, int16_t style) {
  platform::DosFiles& files = platform::Files();
  platform::FileHandle source = platform::kNoFile;
  platform::FileHandle destination = platform::kNoFile;
  bool copied = OpenPair(name, style, 25, source, destination);
  if (copied) {
    // Errors while the blocks move are reported too: a copy cut short
    // must not count as done.
    std::vector<uint8_t> buffer(kBlockRecordBytes * kBlockRecords);
    int count = 0;
    do {
      count = files.ReadRecords(source, buffer.data(), kBlockRecordBytes, kBlockRecords);
      if (count < 0 || !files.Write(destination, buffer.data(),
                                    kBlockRecordBytes * static_cast<std::size_t>(count))) {
        copied = false;
      }
    } while (copied && count == kBlockRecords);
    const bool closed = files.Close(destination);
    copied = copied && closed;
    if (!copied) ReportUnableTo("installer.cannot-write", name);
  }
  if (source != platform::kNoFile) files.Close(source);
  return copied;
}

bool RecordCopy(const std::string& name, int16_t style) {
  platform::DosFiles& files = platform::Files();
  platform::FileHandle source = platform::kNoFile;
  platform::FileHandle destination = platform::kNoFile;
  bool copied = OpenPair(name, style, 24, source, destination);
  if (copied) {
    std::vector<uint8_t> record(kTopicRecordBytes);
    while (copied && !files.AtEnd(source)) {
      const bool read = files.ReadRecords(source, record.data(), kTopicRecordBytes, 1) == 1;
      copied = read && files.Write(destination, record.data(), record.size());
    }
    // After a failed read what was copied so far is kept; a failed write
    // has the platform discard the copy.
    const bool closed = files.Close(destination);
    copied = copied && closed;
    if (!copied) ReportUnableTo("installer.cannot-write", name);
  }
  if (source != platform::kNoFile) files.Close(source);
  return copied;
}

bool CopyProgramFiles(int16_t style) {
  bool all_copied = true;
  for (const std::string_view name : platform::kDistributedFiles) {
    // The topic file goes in its own records; every other file in blocks.
    const bool copied = name == platform::kTopicFile ? RecordCopy(std::string(name), style)
                                                     : BlockCopy(std::string(name), style);
    all_copied = all_copied && copied;
  }
  // The chart's pictures and the words of the program's language go along,
  // so that the copy shows what this one shows; a program directory
  // without them copies without them, as it runs without them.
  for (const std::string_view name : {platform::kOwnPicturesFile, platform::kWordsFileName}) {
    if (!all_copied) break;
    platform::DosFiles& files = platform::Files();
    const platform::FileHandle present = files.Open(name);
    if (present == platform::kNoFile) continue;
    files.Close(present);
    all_copied = BlockCopy(std::string(name), style);
  }
  return all_copied;
}

}  // namespace installer
