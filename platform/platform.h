// The program's stand-in for the operating system, the PC BIOS and the
// mouse driver. Everything above this header sees a 4000-byte text screen,
// key strokes, a mouse driver in its own units, DOS-style files and drives,
// a printer and the program's end. Three backends implement it: the
// terminal one (platform/terminal), the browser's (platform/web) and the
// in-memory one used by the tests (platform/headless). Nothing above the platform knows which one
// runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace platform {

// The colour text mode's screen: 25 rows of 80 cells, each a character
// byte and an attribute byte.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kScreenBytes = kColumns * kRows * 2;
// The cursor-shape bit that hides the cursor.
inline constexpr uint16_t kHiddenCursor = 0x2000;

// Byte offset of the character of (column, row), both counted from 1, in a
// screen image; its attribute follows it. Columns past 80 run on into the
// next row.
constexpr int CellOffset(int column, int row) { return ((row - 1) * kColumns + (column - 1)) * 2; }

// A key as the keyboard BIOS gives it: character code (0 for keys without
// one) and scan code.
struct KeyStroke {
  uint8_t character = 0;
  uint8_t scan = 0;
};

// What the mouse driver's "read buttons and position" service returns:
// bit 0 left button down, bit 1 right button down; position in driver
// units (8 per character cell in 80x25 text mode).
struct MouseStatus {
  uint16_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Colour text video memory: 25 rows of 80 cells, character then
  // attribute. Written directly by the program; a backend shows it no later
  // than the next time the program waits for input or ends.
  virtual uint8_t* Video() = 0;

  // Video BIOS cursor services. Row and column are counted from 0, as the
  // BIOS counts them.
  virtual void SetCursorPosition(int row, int column) = 0;
  virtual void SetCursorShape(uint16_t shape) = 0;
  virtual uint16_t CursorShape() = 0;

  // Keyboard BIOS: whether a key is waiting (it stays in the buffer), and
  // read one key, waiting for it.
  virtual bool KeyWaiting() = 0;
  virtual KeyStroke ReadKey() = 0;

  // Mouse driver. Reading applies at most one pending mouse event, so a
  // press and its release are always seen on separate reads.
  virtual void MouseReset() = 0;
  virtual void MouseShow() = 0;
  virtual void MouseHide() = 0;
  virtual MouseStatus MouseRead() = 0;
  virtual void MouseSetPosition(int16_t x, int16_t y) = 0;

  // Blocks until a key or a mouse event may have arrived, so that a
  // polling loop does not burn the processor. May return early.
  virtual void WaitForInput() = 0;

  // The first parallel printer: one character at a time; EndPrintJob hands
  // the collected job over whole.
  virtual void PrintChar(uint8_t character) = 0;
  virtual void EndPrintJob() = 0;

  // Files, directories and drives, resolved inside the mapped drives.
  virtual DosFiles& Files() = 0;

  // The program's end with its exit code, and the stop on an unrecoverable
  // error (a run-time error report: one line naming what failed).
  [[noreturn]] virtual void Exit(int code) = 0;
  [[noreturn]] virtual void RunTimeError(int code, std::string_view what) = 0;
};

// The one platform in force. Set once by the program's main or by a test;
// setting it loads the words of its current directory (platform/words.h).
Platform& Current();
void Install(Platform* platform);

// Shorthands for the callers above the platform.
inline uint8_t* Video() { return Current().Video(); }
inline DosFiles& Files() { return Current().Files(); }

// The program's end and the run-time error stop through the platform in
// force; they never return.
[[noreturn]] void ExitProgram(int code);
[[noreturn]] void RunTimeError(int code, std::string_view what);

// Run-time error codes as the report names them.
inline constexpr int kFileNotFound = 2;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kOutOfMemory = 203;

}  // namespace platform
