// A small program on the platform interface for the end-to-end tests: it
// runs on the terminal backend and shows on its screen every key stroke
// and mouse status it reads, the way the program's own input loop reads
// them.
//
//   row 1   ECHO
//   row 2   KEY <character> <scan>       the last key stroke
//   row 3   KEYS <count>
//   row 4   MOUSE <x> <y> <buttons>      after each read that changed it
//   row 5   MOUSE READS <count>          reads that changed something
//   row 6   the last keys, newest first, as character:scan
//   row 25  a closing line ending in '#' at column 80
//
// Ctrl+Q ends with exit code 0, Ctrl+E stops with a run-time error,
// Ctrl+B aborts, Ctrl+T shows the cursor at row 10, column 5 (Ctrl+T again
// hides it), Ctrl+R resets the mouse, Ctrl+P prints "PRINTED\r\n" and ends
// the job, Ctrl+W starts ECHO.DAT under a named temporary, as on a file
// system without unnamed files, and shows WRITING on row 7 (left open).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/terminal/terminal_platform.h"

namespace {

void WriteRow(int row, const std::string& text, uint8_t attr) {
  uint8_t* video = platform::Video();
  for (int c = 0; c < 80; ++c) {
    video[((row - 1) * 80 + c) * 2] =
        c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    video[((row - 1) * 80 + c) * 2 + 1] = attr;
  }
}

std::string Number(int n) { return std::to_string(n); }

}  // namespace

int main() {
  std::unique_ptr<platform::Platform> terminal = platform::CreateTerminalPlatform();
  if (!terminal) return 1;
  platform::Install(terminal.get());
  platform::Platform& io = *terminal;
  io.SetCursorShape(platform::kHiddenCursor);
  for (int row = 1; row <= 25; ++row) WriteRow(row, "", 0x17);
  WriteRow(1, "ECHO", 0x1F);
  WriteRow(25, std::string("END") + std::string(76, ' ') + "#", 0x70);
  int keys = 0, mouse_reads = 0;
  std::string history;
  platform::MouseStatus shown{0, 0, 0};
  bool cursor = false;
  io.MouseReset();
  while (true) {
    platform::MouseStatus m = io.MouseRead();
    if (m.x != shown.x || m.y != shown.y || m.buttons != shown.buttons) {
      shown = m;
      ++mouse_reads;
      WriteRow(4, "MOUSE " + Number(m.x) + " " + Number(m.y) + " " + Number(m.buttons), 0x17);
      WriteRow(5, "MOUSE READS " + Number(mouse_reads), 0x17);
      continue;
    }
    if (!io.KeyWaiting()) {
      io.WaitForInput();
      continue;
    }
    platform::KeyStroke k = io.ReadKey();
    ++keys;
    std::string code = Number(k.character) + ":" + Number(k.scan);
    WriteRow(2, "KEY " + Number(k.character) + " " + Number(k.scan), 0x17);
    WriteRow(3, "KEYS " + Number(keys), 0x17);
    history = (code + " " + history).substr(0, 80);
    WriteRow(6, history, 0x17);
    switch (k.character) {
      case 0x11:
        io.SetCursorShape(0x0607);
        io.Exit(0);
        break;
      case 0x05:
        io.RunTimeError(platform::kFileNotFound, "ECHO.DAT");
        break;
      case 0x02:
        std::abort();
      case 0x14:
        cursor = !cursor;
        io.SetCursorPosition(9, 4);
        io.SetCursorShape(cursor ? 0x0607 : platform::kHiddenCursor);
        break;
      case 0x0B: {  // Ctrl+K: wait for a key only, as a "press any key" does
        platform::KeyStroke w = io.ReadKey();
        WriteRow(7, "WAITED " + Number(w.character), 0x17);
        break;
      }
      case 0x12:
        io.MouseReset();
        shown = io.MouseRead();
        break;
      case 0x10:
        for (const char* p = "PRINTED\r\n"; *p != 0; ++p) io.PrintChar(static_cast<uint8_t>(*p));
        io.EndPrintJob();
        break;
      case 0x17: {
        io.Files().UseNamedTemporaries(true);
        const platform::FileHandle file = io.Files().Create("ECHO.DAT");
        const bool written = file != platform::kNoFile && io.Files().Write(file, "echo", 4);
        WriteRow(7, written ? "WRITING" : "NOT WRITING", 0x17);
        break;
      }
      default:
        break;
    }
  }
}
