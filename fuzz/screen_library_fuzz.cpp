// Any bytes as VALMOR.HET: the loader either loads every entry or stops with
// the run-time error report, and ShowScreen then puts up and takes down any
// entry in any mode, whatever its header says, without leaving the screen
// or the buffers.
//
// The input is either the file itself, or a length and patches over the
// well-formed library of the tests (so that headers and save flags are
// explored on a file that loads).
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/screen_library.h"
#include "fuzz/fuzz_support.h"
#include "tests/library_fixture.h"

namespace {

// The 93rd chunk must be read whole; its last record may be partial.
constexpr std::size_t kShortestLoading = (93 * 16 - 1) * 128 + 1;

const std::string& WellFormed() {
  static const std::string bytes = valm_test::LibraryBytes(valm_test::FixtureEntries());
  return bytes;
}

std::string FileBytes(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(8192);
  std::string bytes = WellFormed();
  const auto length = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() + 4096);
  bytes.resize(in.ConsumeBool() ? bytes.size() : length, '\0');
  const int patches = in.ConsumeIntegralInRange(0, 64);
  for (int k = 0; k < patches && !bytes.empty(); ++k) {
    // Mostly entry headers: the first bytes of an entry.
    std::size_t at = 0;
    if (in.ConsumeBool()) {
      const int entry = in.ConsumeIntegralInRange(0, console::kScreenCount - 1);
      for (int i = 0; i < entry; ++i) at += static_cast<std::size_t>(console::ScreenLengths[i]) + 1;
      at += in.ConsumeIntegralInRange<std::size_t>(0, 4);
    } else {
      at = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
    }
    // A byte, or a whole header of save flag, width, height, left and top.
    const std::size_t count = in.ConsumeBool() ? 5 : 1;
    for (std::size_t b = 0; b < count && at + b < bytes.size(); ++b) {
      bytes[at + b] = static_cast<char>(in.ConsumeIntegral<uint8_t>());
    }
  }
  return bytes;
}

bool SameScreen(const uint8_t* a, const std::array<uint8_t, platform::kScreenBytes>& b) {
  return std::memcmp(a, b.data(), b.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string file = FileBytes(in);
  valm_fuzz::WriteFile("VALMOR.HET", file);
  platform::HeadlessPlatform& io = valm_fuzz::FreshProgram();

  bool loaded = true;
  try {
    console::LoadScreenLibrary();
  } catch (const platform::RunTimeStop& stop) {
    loaded = false;
    FUZZ_CHECK(stop.code == platform::kDiskReadError,
               "a short library stops with a read error, not code " + std::to_string(stop.code));
  }
  FUZZ_CHECK(loaded == (file.size() >= kShortestLoading),
             "a library of " + std::to_string(file.size()) +
                 " bytes loads exactly when its 93rd chunk can be read");
  if (!loaded) return 0;

  for (int i = 0; i < console::kScreenCount; ++i) {
    const auto& image = console::ScreenImage[static_cast<std::size_t>(i)];
    FUZZ_CHECK(image.size() == static_cast<std::size_t>(console::ScreenLengths[i]) + 1,
               "entry " + std::to_string(i) + " has the length of the table");
    FUZZ_CHECK(console::ScreenSave[static_cast<std::size_t>(i)].empty() == (image[0] == 0),
               "a save buffer exactly for a flagged entry");
  }
  // The loading screen is entry 0's cells.
  FUZZ_CHECK(std::memcmp(io.Video(), file.data() + 5, platform::kScreenBytes) == 0,
             "the loading screen is the cells of entry 0");

  // Any entry in any mode; a Show and a Hide of an entry with a save
  // buffer, and a ShowOverScreen with its HideOverScreen, put the screen
  // back as it was.
  while (in.remaining_bytes() > 0) {
    // Mostly the entries there are; now and then any number at all.
    const auto entry =
        in.ConsumeIntegralInRange(0, 15) == 0
            ? in.ConsumeIntegral<int16_t>()
            : static_cast<int16_t>(in.ConsumeIntegralInRange(0, console::kScreenCount - 1));
    const auto mode = static_cast<uint8_t>(in.ConsumeIntegralInRange(0, 7));
    const bool in_range = entry >= 0 && entry < console::kScreenCount;
    const auto index = static_cast<std::size_t>(in_range ? entry : 0);
    const bool pairs = in_range && in.ConsumeBool() && !console::ScreenShown[index] &&
                       (mode == console::ShowOverScreen ||
                        (mode == console::Show && !console::ScreenSave[index].empty()));
    std::array<uint8_t, platform::kScreenBytes> before{};
    std::memcpy(before.data(), io.Video(), before.size());
    console::ShowScreen(entry, mode);
    if (pairs) {
      FUZZ_CHECK(console::ScreenShown[index] == 1, "a shown entry is marked shown");
      console::ShowScreen(entry, mode == console::Show ? console::Hide : console::HideOverScreen);
      FUZZ_CHECK(console::ScreenShown[index] == 0, "a hidden entry is marked hidden");
      FUZZ_CHECK(SameScreen(io.Video(), before),
                 "entry " + std::to_string(entry) + " taken down restores the screen");
    }
  }
  return 0;
}
