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

#include "platform/platform.h"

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

class HeadlessPlatform : public Platform {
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
  // Codes 200-203 become mouse movements of 16 driver units.
  HeadlessPlatform& Code(uint8_t code);
  // Mouse events, each applied by one read of the driver.
  HeadlessPlatform& MouseMove(int dx, int dy);
  HeadlessPlatform& MouseButtons(uint16_t buttons);
  // A movement and a change of buttons seen by the same read.
  HeadlessPlatform& MouseMoveWithButtons(int dx, int dy, uint16_t buttons);
  HeadlessPlatform& LeftClick();   // press, then release
  HeadlessPlatform& RightClick();  // press, then release
  // A key that is already in the keyboard buffer, ahead of the script.
  HeadlessPlatform& TypeAhead(KeyStroke key);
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
  std::array<uint8_t, kScreenBytes>& Screen() { return video_; }
  int CursorRow() const { return cursor_row_; }        // 0-based
  int CursorColumn() const { return cursor_column_; }  // 0-based
  uint16_t Shape() const { return cursor_shape_; }
  MouseStatus Mouse() const { return mouse_; }

  // --- printer ---------------------------------------------------------
  const std::string& Printed() const { return printed_; }
  int PrintJobs() const { return print_jobs_; }

  // --- Platform --------------------------------------------------------
  uint8_t* Video() override { return video_.data(); }
  void SetCursorPosition(int row, int column) override;
  void SetCursorShape(uint16_t shape) override { cursor_shape_ = shape; }
  uint16_t CursorShape() override { return cursor_shape_; }
  bool KeyWaiting() override;
  KeyStroke ReadKey() override;
  void MouseReset() override;
  void MouseShow() override {}
  void MouseHide() override {}
  MouseStatus MouseRead() override;
  void MouseSetPosition(int16_t x, int16_t y) override;
  void WaitForInput() override;
  void PrintChar(uint8_t character) override { printed_.push_back(static_cast<char>(character)); }
  void EndPrintJob() override { ++print_jobs_; }
  DosFiles& Files() override { return *files_; }
  [[noreturn]] void Exit(int code) override;
  [[noreturn]] void RunTimeError(int code, std::string_view what) override;

 private:
  struct Event {
    enum Kind { kKey, kMouseMove, kMouseButtons, kMouseBoth } kind;
    KeyStroke key;
    int dx = 0, dy = 0;
    uint16_t buttons = 0;
  };
  std::array<uint8_t, kScreenBytes> video_{};
  int cursor_row_ = 0, cursor_column_ = 0;
  uint16_t cursor_shape_ = 0x0607;
  std::deque<KeyStroke> buffer_;
  std::deque<Event> script_;
  MouseStatus mouse_{};
  std::string printed_;
  int print_jobs_ = 0;
  std::unique_ptr<DosFiles> files_;
  void Apply(const Event& e);
};

}  // namespace platform
