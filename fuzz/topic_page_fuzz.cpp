// Any VALMOR.SCR of any length and any keys in the information reader: a
// page that the file holds is shown, a page it does not hold stops the
// program with the run-time read error, and leaving the reader puts the
// main menu's screen back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console/input.h"
#include "fuzz/fuzz_support.h"
#include "reader/information_reader.h"
#include "settings/settings.h"

namespace {

constexpr std::size_t kRecordBytes = 1911;
constexpr std::size_t kRecords = 44;

// The codes that do something in the reader, and any byte at all.
constexpr uint8_t kCodes[] = {console::kF1,
                              console::kF1 + 2,
                              console::kF1 + 7,
                              console::kF10,
                              console::kPageDown,
                              console::kPageUp,
                              console::kHome,
                              console::kEnd,
                              console::kUp,
                              console::kDown,
                              console::kEnter,
                              console::kEsc,
                              console::kHelp,
                              '1',
                              '2',
                              '8',
                              '9',
                              '0',
                              ',',
                              '.',
                              console::kBackspace};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Lengths near the record boundaries are the interesting ones.
  std::size_t length = 0;
  if (in.ConsumeBool()) {
    length = in.ConsumeIntegralInRange<std::size_t>(0, kRecords + 1) * kRecordBytes;
    length += static_cast<std::size_t>(in.ConsumeIntegralInRange(-2, 2));
    if (length > (kRecords + 2) * kRecordBytes) length = 0;
  } else {
    length = in.ConsumeIntegralInRange<std::size_t>(0, (kRecords + 1) * kRecordBytes);
  }
  const std::string page = in.ConsumeRandomLengthString(kRecordBytes);
  std::string file(length, ' ');
  for (std::size_t i = 0; i < length && !page.empty(); ++i) file[i] = page[i % page.size()];
  const bool present = in.ConsumeIntegralInRange(0, 15) != 0;
  if (present) {
    valm_fuzz::WriteFile("VALMOR.SCR", file);
  } else {
    valm_fuzz::RemoveFile("VALMOR.SCR");
  }

  platform::HeadlessPlatform& io = valm_fuzz::FreshProgram();
  valm_fuzz::InstallPlacedLibrary();
  valm_fuzz::RemoveFile("VALMOR.DTA");
  const auto colour = in.ConsumeIntegral<uint8_t>();
  settings::SetReaderColour(colour);
  const int codes = in.ConsumeIntegralInRange(0, 64);
  for (int k = 0; k < codes; ++k) {
    io.Code(in.ConsumeBool() ? kCodes[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kCodes - 1)]
                             : in.ConsumeIntegral<uint8_t>());
  }
  // Enough Escapes to leave a field, a topic and the menu.
  for (int k = 0; k < 4; ++k) io.Code(console::kEsc);
  for (std::size_t i = 0; i < platform::kScreenBytes; ++i) {
    io.Video()[i] = static_cast<uint8_t>(i * 31 + 7);
  }
  std::array<uint8_t, platform::kScreenBytes> before{};
  std::memcpy(before.data(), io.Video(), before.size());

  try {
    reader::InformationReader();
  } catch (const platform::RunTimeStop& stop) {
    FUZZ_CHECK(present, "a missing topic file shows its box, it does not stop the program");
    FUZZ_CHECK(stop.code == platform::kDiskReadError, "a page that is not there is a read error");
    FUZZ_CHECK(
        length < kRecords * kRecordBytes - (kRecordBytes - 1),
        "a file holding all 44 records (the last one in part or whole) never stops; length " +
            std::to_string(length));
    return 0;
  } catch (const platform::ScriptExhausted&) {
    return 0;  // codes that keep it waiting: nothing to check
  }
  FUZZ_CHECK(std::memcmp(io.Video(), before.data(), before.size()) == 0,
             "leaving the reader puts the screen back");
  // A new colour is one the reader accepts, and it is in the file.
  if (settings::ReaderColour() != colour) {
    FUZZ_CHECK(settings::ReaderColour() < 128, "the reader accepts colours 0 to 127 only");
    std::ifstream saved(valm_fuzz::Scratch() / "VALMOR.DTA", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(
        bytes.size() == settings::kSettingsBytes &&
            static_cast<uint8_t>(bytes[settings::kReaderColourOffset]) == settings::ReaderColour(),
        "a new colour is saved at once");
  }
  return 0;
}
