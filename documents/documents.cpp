#include "documents/documents.h"

#include <algorithm>
#include <string>

#include "console/input.h"
#include "console/screen_entries.h"
#include "console/screen_library.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace documents {

namespace {

constexpr char kReadMeFile[] = "valmread.me";
constexpr std::size_t kLineChars = 80;  // only the first 80 characters of a line are read
constexpr std::size_t kMargin = 8;
constexpr std::size_t kPrinterLineChars = 80;

void WaitForKeyBox(int16_t entry) {
  console::ShowScreen(entry, console::Show);
  console::LastKey = console::ReadKey();
  console::ShowScreen(entry, console::Hide);
}

}  // namespace

std::string PrinterLine(const std::string& line) {
  std::string printed(kMargin, ' ');
  printed += line.substr(0, kLineChars);
  printed += '\n';
  printed.resize(std::min(printed.size(), kPrinterLineChars));
  return printed;
}

void TwoPageNotice() {
  console::ShowScreen(console::kNoticePage1, console::ShowOverScreen);
  bool leave = false;
  while (!leave) {
    const uint8_t code = console::ReadInput();
    console::LastKey = code;
    if (code == console::kPageDown || code == console::kEnter) {
      console::ShowScreen(console::kNoticePage2, console::Paint);
    }
    leave = code == console::kEsc;
  }
  console::ShowScreen(console::kNoticePage1, console::HideOverScreen);
}

void PrintReadMe() {
  platform::DosFiles& files = platform::Files();
  const platform::FileHandle readme = settings::GuardedOpen(kReadMeFile, settings::FileMode::Open);
  if (readme == platform::kNoFile) {
    WaitForKeyBox(console::kReadmeMissing);
    return;
  }

  console::ShowScreen(console::kPrinterPrompt, console::Show);
  uint8_t key = 0;
  do {
    key = console::ReadKey();
    console::LastKey = key;
  } while (key != console::kEnter && key != console::kEsc);
  console::ShowScreen(console::kPrinterPrompt, console::Hide);
  if (key == console::kEsc) {
    files.Close(readme);
    return;
  }

  platform::Platform& printer = platform::Current();
  std::string line;
  while (files.ReadLine(readme, line, kLineChars)) {
    for (char c : PrinterLine(line)) printer.PrintChar(static_cast<uint8_t>(c));
  }
  printer.EndPrintJob();
  files.Close(readme);
}

}  // namespace documents
