#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/input_queue.h"
#include "platform/web/screen_text.h"
#include "platform/words.h"

// The page's side (page.js) keeps the events the user gives in a queue;
// the program takes them when it reads input, and waits for the next one
// only when the queue is empty.

// Writes up to `max` events of four numbers each: kind (1 key, 2 mouse),
// then for a key the character and scan code, for the mouse the action,
// the button, and the cell as column + 256 * row (both from 1).
EM_JS(int, valm_take_events, (int32_t * out, int max),
      { return Module.valmPage.takeEvents(out, max); });

// Resolves at the next event from the user; lets the page keep the drives
// first.
EM_ASYNC_JS(void, valm_wait_for_event, (), { await Module.valmPage.nextEvent(); });

EM_JS(void, valm_present,
      (const uint8_t* video, int cursor_row, int cursor_column, int cursor_shape, const char* text,
       int highlighted_row),
      {
        Module.valmPage.present(video, cursor_row, cursor_column, cursor_shape, UTF8ToString(text),
                                highlighted_row);
      });

EM_JS(void, valm_print_job, (const char* text), { Module.valmPage.printed(UTF8ToString(text)); });

// Keeps the drives, shows the end of the program, and never resolves: the
// page's button starts the program again.
EM_ASYNC_JS(void, valm_program_ended, (int code, const char* message),
            { await Module.valmPage.ended(code, UTF8ToString(message)); });

namespace platform {

namespace {

class WebPlatform : public Platform {
 public:
  explicit WebPlatform(DriveMap map) : files_(std::move(map)) {}

  uint8_t* Video() override { return video_.data(); }

  void SetCursorPosition(int row, int column) override {
    cursor_row_ = std::clamp(row, 0, web::kRows - 1);
    cursor_column_ = std::clamp(column, 0, web::kColumns - 1);
  }
  void SetCursorShape(uint16_t shape) override { shape_ = shape; }
  uint16_t CursorShape() override { return shape_; }

  bool KeyWaiting() override {
    Present();
    Pump();
    return input_.HasKey();
  }

  KeyStroke ReadKey() override {
    Present();
    Pump();
    while (!input_.HasKey()) {
      valm_wait_for_event();
      Pump();
    }
    return input_.TakeKey();
  }

  void MouseReset() override { input_.Mouse().Reset(); }
  void MouseShow() override {}
  void MouseHide() override {}
  MouseStatus MouseRead() override {
    Present();
    Pump();
    return input_.Mouse().Read();
  }
  void MouseSetPosition(int16_t x, int16_t y) override { input_.Mouse().SetPosition(x, y); }

  void WaitForInput() override {
    Present();
    Pump();
    if (input_.Pending()) return;
    valm_wait_for_event();
    Pump();
  }

  void PrintChar(uint8_t character) override { job_.push_back(static_cast<char>(character)); }
  void EndPrintJob() override {
    if (job_.empty()) return;
    valm_print_job(web::PrintJobText(job_).c_str());
    job_.clear();
  }

  DosFiles& Files() override { return files_; }

  [[noreturn]] void Exit(int code) override {
    Present();
    valm_program_ended(code, "");
    __builtin_trap();  // the page never resumes an ended program
  }

  [[noreturn]] void RunTimeError(int code, std::string_view what) override {
    Present();
    const std::string report = RunTimeErrorReport(code, what);
    // The page shows text, the report is code page 437.
    std::string message;
    for (char c : report) AppendUtf8(message, Cp437ToUnicode(static_cast<uint8_t>(c)));
    valm_program_ended(code, message.c_str());
    __builtin_trap();
  }

 private:
  // Hands the screen to the page when it has changed since it was last
  // shown.
  void Present() {
    if (shown_once_ && video_ == shown_ && cursor_row_ == shown_row_ &&
        cursor_column_ == shown_column_ && shape_ == shown_shape_) {
      return;
    }
    web::ScreenText text = web::ReadScreenText(video_.data());
    std::string joined;
    for (const std::string& row : text.rows) {
      joined += row;
      joined += '\n';
    }
    valm_present(video_.data(), cursor_row_, cursor_column_, shape_, joined.c_str(),
                 text.highlighted_row);
    shown_ = video_;
    shown_row_ = cursor_row_;
    shown_column_ = cursor_column_;
    shown_shape_ = shape_;
    shown_once_ = true;
  }

  void Pump() {
    std::array<int32_t, 4 * 64> events{};
    int count = valm_take_events(events.data(), 64);
    for (int i = 0; i < count; ++i) {
      const int32_t* e = &events[static_cast<std::size_t>(i) * 4];
      if (e[0] == 1) {
        input_.AddKey({static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2])});
      } else if (e[0] == 2) {
        MouseReport report;
        report.action = static_cast<MouseReport::Action>(e[1]);
        report.button = e[2];
        report.column = e[3] & 0xFF;
        report.row = e[3] >> 8;
        input_.AddMouse(report);
      }
    }
  }

  DosFiles files_;
  std::array<uint8_t, kScreenBytes> video_{};
  std::array<uint8_t, kScreenBytes> shown_{};
  int cursor_row_ = 0, cursor_column_ = 0;
  uint16_t shape_ = 0x0607;
  int shown_row_ = -1, shown_column_ = -1;
  uint16_t shown_shape_ = 0;
  bool shown_once_ = false;
  InputQueue input_;
  std::string job_;
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(DriveMap map) {
  return std::make_unique<WebPlatform>(std::move(map));
}

}  // namespace platform
