// A real terminal emulator (libvterm) in the test's own process: fed the
// bytes a program writes, it is read back cell by cell.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace terminal_test {

class VtermScreen {
 public:
  VtermScreen(int rows = 25, int columns = 80) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::OnTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &VtermScreen::OnOutput, this);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  VTermScreenCell Cell(int row, int column) const {  // counted from 0
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  char32_t Char(int row, int column) const { return Cell(row, column).chars[0]; }

  // A row's characters as UTF-8, blanks as spaces.
  std::string Text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) {
      char32_t cp = Char(row, c);
      if (cp == 0) cp = ' ';
      platform::AppendUtf8(out, cp);
    }
    return out;
  }
  std::string Row(int row) const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    return Text(row, 0, columns);
  }
  std::string Dump() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string out;
    for (int r = 0; r < rows; ++r) out += Row(r) + "\n";
    return out;
  }

  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  bool cursor_visible = true;
  bool alt_screen = false;
  int mouse_mode = 0;
  std::string replies;  // what the terminal would answer (device reports)

 private:
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen = val->boolean != 0;
    if (prop == VTERM_PROP_MOUSE) self->mouse_mode = val->number;
    return 1;
  }
  static void OnOutput(const char* s, size_t len, void* user) {
    static_cast<VtermScreen*>(user)->replies.append(s, len);
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace terminal_test
