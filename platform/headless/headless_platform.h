// The in-memory platform of the tests: video memory and cursor in memory,
// a scripted queue of keys and mouse events, a virtual mouse driver, real
// files in directories the test chooses, and a printer that collects bytes.
//
// When the script runs out while the program waits for input, the wait
// throws ScriptExhausted, so a test ends with a clear failure, never a
// hang. The program's end and its run-time error stop throw ProgramExit
// and RunTimeStop, which tests catch.
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/event_core.h"
#include "platform/platform.h"
#include "platform/virtual_mouse.h"

namespace platform {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the scripted input ran out while the program waited") {}
};
struct ProgramExit {
  int code;
};
struct RunTimeStop {
  int code;
  std::string what;
};

class HeadlessPlatform : public EventCore {
 public:
  // The drive map: by default drive A, the current drive, is `directory`.
  explicit HeadlessPlatform(const std::filesystem::path& directory);
  explicit HeadlessPlatform(DriveMap map);
  ~HeadlessPlatform() override;

  // --- script -----------------------------------------------------------
  // A key with a character (scan code is optional).
  HeadlessPlatform& Key(uint8_t character, uint8_t scan = 0);
  // A key without a character: character 0 and this scan code.
  HeadlessPlatform& ScanKey(uint8_t scan);
  // Every byte of text as a key with that character.
  HeadlessPlatform& Type(std::string_view text);
  // An input code as the program sees it: < 100 or a character byte as a
  // character key; 159-181 as their scan-code keys; 13 Enter; 27 Esc.
  // Codes 200-203 become pointer movements of 2 rows or 3 columns, which
  // the driver sees as 16 or 24 units.
  HeadlessPlatform& Code(uint8_t code);
  // The pointer moved by whole cells (it stops at the screen's edge).
  HeadlessPlatform& PointerMove(int columns, int rows);
  // The buttons (bit 0 left, bit 1 right) changing to `buttons`: one
  // report for each button that changes, each seen by one read.
  HeadlessPlatform& MouseButtons(uint16_t buttons);
  // A movement and one button changing, seen by the same read.
  HeadlessPlatform& PointerMoveWithButtons(int columns, int rows, uint16_t buttons);
  HeadlessPlatform& WheelUp();
  HeadlessPlatform& WheelDown();
  HeadlessPlatform& LeftClick();   // press, then release
  HeadlessPlatform& RightClick();  // press, then release
  // A key that is already in the keyboard buffer, ahead of the script; a
  // full buffer drops it, as the BIOS does.
  HeadlessPlatform& TypeAhead(KeyStroke key);
  // Everything scripted so far has happened before the program looks: it
  // is in the keyboard buffer and the mouse driver's queue now.
  HeadlessPlatform& Now();
  bool ScriptEmpty() const;

  // --- screen ----------------------------------------------------------
  // 80 character bytes of a row (1-25), code page 437 bytes as they are.
  std::string Row(int row) const;
  // length characters from (row, column), both counted from 1.
  std::string Text(int column, int row, int length) const;
  uint8_t Attr(int column, int row) const;
  uint8_t Char(int column, int row) const;
  // The whole screen as 25 lines of text, for failure messages.
  std::string Dump() const;
  using EventCore::Screen;
  int CursorRow() const { return EventCore::CursorRow(); }  // 0-based
  int CursorColumn() const { return EventCore::CursorColumn(); }
  uint16_t Shape() { return CursorShape(); }
  // The mouse driver's state as the program last read it.
  MouseStatus Mouse() const { return Input().Mouse().Status(); }

  // --- printer ---------------------------------------------------------
  const std::string& Printed() const { return printed_; }
  int PrintJobs() const { return print_jobs_; }

  // --- Platform --------------------------------------------------------
  void PrintChar(uint8_t character) override { printed_.push_back(static_cast<char>(character)); }
  void EndPrintJob() override { ++print_jobs_; }
  DosFiles& Files() override { return *files_; }
  [[noreturn]] void Exit(int code) override;
  [[noreturn]] void RunTimeError(int code, std::string_view what) override;

 private:
  struct Event {
    bool is_key = true;
    KeyStroke key;
    MouseReport mouse;
  };
  void Present() override {}
  // The next scripted event, once the program has taken all before it.
  void Pump() override;
  // While the program sleeps the user does the next scripted thing.
  void Block() override;
  void Deliver();
  HeadlessPlatform& Report(MouseReport::Action action, int button);

  std::deque<Event> script_;
  // Where the scripted pointer will be once the script so far has run.
  int pointer_column_ = kColumns / 2 + 1;
  int pointer_row_ = kRows / 2 + 1;
  uint16_t scripted_buttons_ = 0;
  std::string printed_;
  int print_jobs_ = 0;
  std::unique_ptr<DosFiles> files_;
};

}  // namespace platform
