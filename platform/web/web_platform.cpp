#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/event_core.h"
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

// The screen's text comes as its rows, the bar's words and the title,
// each ending in a line feed.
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

class WebPlatform : public EventCore {
 public:
  explicit WebPlatform(DriveMap map) : files_(std::move(map)) {}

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
  void Present() override {
    if (shown_once_ && Screen() == shown_ && CursorRow() == shown_row_ &&
        CursorColumn() == shown_column_ && CursorShape() == shown_shape_) {
      return;
    }
    const web::ScreenText text = web::ReadScreenText(Screen().data());
    valm_present(Screen().data(), CursorRow(), CursorColumn(), CursorShape(),
                 web::PageText(text).c_str(), text.highlighted_row);
    shown_ = Screen();
    shown_row_ = CursorRow();
    shown_column_ = CursorColumn();
    shown_shape_ = CursorShape();
    shown_once_ = true;
  }

  void Pump() override {
    std::array<int32_t, 4 * 64> events{};
    int count = valm_take_events(events.data(), 64);
    for (int i = 0; i < count; ++i) {
      const int32_t* e = &events[static_cast<std::size_t>(i) * 4];
      if (e[0] == 1) {
        Input().AddKey({static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2])});
      } else if (e[0] == 2) {
        MouseReport report;
        report.action = static_cast<MouseReport::Action>(e[1]);
        report.button = e[2];
        report.column = e[3] & 0xFF;
        report.row = e[3] >> 8;
        Input().AddMouse(report);
      }
    }
  }

  // Sleeps until the page has the next event from the user.
  void Block() override { valm_wait_for_event(); }

  DosFiles files_;
  std::array<uint8_t, kScreenBytes> shown_{};
  int shown_row_ = -1, shown_column_ = -1;
  uint16_t shown_shape_ = 0;
  bool shown_once_ = false;
  std::string job_;
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(DriveMap map) {
  return std::make_unique<WebPlatform>(std::move(map));
}

}  // namespace platform
