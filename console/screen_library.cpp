#include "console/screen_library.h"

#include <cstring>

#include "console/screen_entries.h"
#include "platform/platform.h"

namespace console {

const std::array<int16_t, kScreenCount> ScreenLengths = {
    4004, 3404, 3254, 52,   52,   52,   48,   2692, 2804, 2580,  //  0- 9
    2468, 2804, 2132, 1796, 2804, 2804, 2692, 2020, 1908, 2854,  // 10-19
    2854, 2740, 2804, 1460, 2534, 2804, 1204, 2884, 2244, 2580,  // 20-29
    2580, 364,  1824, 1156, 2244, 2132, 2692, 2468, 2804, 1600,  // 30-39
    670,  2132, 580,  2580, 652,  580,  580,  580,  580,  580,   // 40-49
    580,  580,  132,  52,   2804, 3254, 2804, 2804, 2754, 2244,  // 50-59
    2644, 2754, 2580, 2804, 2692, 1908, 2056, 2132, 1460, 1460,  // 60-69
    1460, 1324, 2692, 2020, 2854, 4004, 4004, 364,  4004, 1434,  // 70-79
    2754, 1764, 4004, 2644, 2804, 2754, 472,  840,  4004, 670,   // 80-89
    670,  648,  2230, 452,  670,  424,  424,                     // 90-96
};

std::array<std::vector<uint8_t>, kScreenCount> ScreenImage;
std::array<std::vector<uint8_t>, kScreenCount> ScreenSave;
std::array<uint8_t, kScreenCount> ScreenShown{};
WholeScreen FullScreenSave{};
std::vector<std::vector<uint8_t>> OwnImage;

namespace {

constexpr char kLibraryFile[] = "valmor.het";
constexpr char kOwnPicturesFile[] = "valmown.het";
constexpr int kRecordBytes = 128;
constexpr int kChunkRecords = kChunkBytes / kRecordBytes;

[[noreturn]] void LibraryError(int code, const char* what) {
  platform::RunTimeError(code, std::string("VALMOR.HET: ") + what);
}

void ReadChunk(platform::DosFiles& files, platform::FileHandle file, uint8_t* chunk) {
  if (files.ReadRecords(file, chunk, kRecordBytes, kChunkRecords) != kChunkRecords) {
    files.Close(file);
    LibraryError(platform::kDiskReadError, "the screen library is damaged or too short");
  }
}

enum class Copy { Draw, Restore, Save };

// Copies cells between the screen and an entry-shaped buffer, with the
// geometry of the entry's header.
void CopyCells(const std::vector<uint8_t>& image, std::vector<uint8_t>& saved, Copy direction) {
  uint8_t* video = platform::Video();
  int width = image[1], height = image[2], left = image[3], top = image[4];
  uint8_t* buffer = nullptr;
  if (direction == Copy::Draw) {
    buffer = const_cast<uint8_t*>(image.data());
  } else {
    if (saved.empty()) return;  // no save buffer: a caller's limit
    buffer = saved.data();
  }
  auto row_copy = [&](int screen_offset, int buffer_offset, int bytes) {
    if (direction == Copy::Save) {
      std::memcpy(buffer + buffer_offset, video + screen_offset, static_cast<std::size_t>(bytes));
    } else {
      std::memcpy(video + screen_offset, buffer + buffer_offset, static_cast<std::size_t>(bytes));
    }
  };
  // Row by row, a full screen too (its rows lie back to back, so this is
  // the same as one 4000-byte block), each row checked against the screen
  // and the entry's buffer, so a damaged header cannot copy past either.
  for (int r = 1; r <= height; ++r) {
    int screen_offset = platform::CellOffset(left, top + r - 1);
    int bytes = 2 * width;
    if (screen_offset < 0 || screen_offset + bytes > platform::kScreenBytes) break;
    int buffer_offset = 5 + (r - 1) * width * 2;
    if (buffer_offset + bytes > static_cast<int>(image.size())) break;
    row_copy(screen_offset, buffer_offset, bytes);
  }
}

}  // namespace

void LoadScreenLibrary() { LoadScreenLibrary(ScreenLengths); }

void LoadScreenLibrary(const std::array<int16_t, kScreenCount>& lengths) {
  for (int i = 0; i < kScreenCount; ++i) {
    ScreenImage[static_cast<std::size_t>(i)].clear();
    ScreenSave[static_cast<std::size_t>(i)].clear();
  }
  ScreenShown.fill(0);
  platform::DosFiles& files = platform::Files();
  platform::FileHandle file = files.Open(kLibraryFile);
  if (file == platform::kNoFile) LibraryError(platform::kFileNotFound, "file not found");

  // The loading screen straight from the first two chunks.
  std::array<uint8_t, kChunkBytes> buffer{};
  uint8_t* chunk = buffer.data();
  uint8_t* video = platform::Video();
  ReadChunk(files, file, chunk);
  std::memcpy(video, chunk + 5, kChunkBytes - 5);
  ReadChunk(files, file, chunk);
  std::memcpy(video + (kChunkBytes - 5), chunk, platform::kScreenBytes - (kChunkBytes - 5));

  if (!files.Seek(file, 0)) LibraryError(platform::kDiskReadError, "cannot read the file");
  ReadChunk(files, file, chunk);
  int position = 0;
  for (int i = 0; i < kScreenCount; ++i) {
    std::vector<uint8_t>& entry = ScreenImage[static_cast<std::size_t>(i)];
    entry.resize(static_cast<std::size_t>(lengths[static_cast<std::size_t>(i)]) + 1);
    std::size_t filled = 0;
    while (filled < entry.size()) {
      if (position == kChunkBytes) {
        ReadChunk(files, file, chunk);
        position = 0;
      }
      std::size_t take =
          std::min(entry.size() - filled, static_cast<std::size_t>(kChunkBytes - position));
      std::memcpy(entry.data() + filled, chunk + position, take);
      filled += take;
      position += static_cast<int>(take);
    }
    if (entry[0] != 0) ScreenSave[static_cast<std::size_t>(i)].resize(entry.size());
  }
  files.Close(file);
}

namespace {

void CopyCells(int entry, Copy direction) {
  CopyCells(ScreenImage[static_cast<std::size_t>(entry)],
            ScreenSave[static_cast<std::size_t>(entry)], direction);
}

}  // namespace

bool LoadOwnPictures() {
  OwnImage.clear();
  platform::DosFiles& files = platform::Files();
  platform::FileHandle file = files.Open(kOwnPicturesFile);
  if (file == platform::kNoFile) return false;
  std::vector<uint8_t> bytes;
  std::array<uint8_t, kChunkBytes> chunk{};
  // Byte records: the file has no chunk structure of its own.
  for (int got = 0; (got = files.ReadRecords(file, chunk.data(), 1, kChunkBytes)) > 0;)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  files.Close(file);
  std::vector<std::vector<uint8_t>> images;
  for (std::size_t at = 0; at < bytes.size();) {
    if (at + 5 > bytes.size()) return false;
    const std::size_t length = 5 + 2 * std::size_t{bytes[at + 1]} * bytes[at + 2];
    if (at + length > bytes.size()) return false;
    images.emplace_back(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(at + length));
    at += length;
  }
  if (images.size() != static_cast<std::size_t>(kOwnPictureCount)) return false;
  OwnImage = std::move(images);
  return true;
}

bool OwnPicturesLoaded() { return !OwnImage.empty(); }

void ShowScreen(int16_t entry, uint8_t mode) {
  if (entry >= kFirstOwnPicture) {
    const auto k = static_cast<std::size_t>(entry - kFirstOwnPicture);
    std::vector<uint8_t> no_save;
    if (mode == Paint && k < OwnImage.size()) CopyCells(OwnImage[k], no_save, Copy::Draw);
    return;
  }
  if (entry < 0 || entry >= kScreenCount) return;
  if (ScreenImage[static_cast<std::size_t>(entry)].size() < 5) return;  // not loaded
  uint8_t& shown = ScreenShown[static_cast<std::size_t>(entry)];
  switch (mode) {
    case Show:
      if (shown) return;
      CopyCells(entry, Copy::Save);
      CopyCells(entry, Copy::Draw);
      shown = 1;
      return;
    case Hide:
      if (!shown) return;
      CopyCells(entry, Copy::Restore);
      shown = 0;
      return;
    case Toggle:
      ShowScreen(entry, shown ? Hide : Show);
      return;
    case Paint:
      CopyCells(entry, Copy::Draw);
      shown = 1;
      return;
    case ShowOverScreen:
      if (shown) return;
      SaveWholeScreen(FullScreenSave);
      CopyCells(entry, Copy::Draw);
      shown = 1;
      return;
    case HideOverScreen:
      if (!shown) return;
      RestoreWholeScreen(FullScreenSave);
      shown = 0;
      return;
    default:
      return;
  }
}

void HideScreens(std::span<const int16_t> entries, uint8_t mode) {
  for (int16_t entry : entries) ShowScreen(entry, mode);
}

void ResetScreenLibrary() {
  for (auto& image : ScreenImage) image.clear();
  for (auto& saved : ScreenSave) saved.clear();
  ScreenShown.fill(0);
  FullScreenSave.fill(0);
  OwnImage.clear();
}

}  // namespace console
