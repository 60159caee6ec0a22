// The input decoder: a state machine over the bytes a terminal sends and
// the time they arrive, giving PC key strokes (character and scan code, as
// the keyboard BIOS gives them) and mouse reports. Pure: the caller passes
// bytes and the time, and asks when the next timer runs out.
//
// Every common encoding of a key is accepted whatever TERM says (xterm,
// rxvt, the Linux console, screen and tmux); terminfo's key strings for
// the terminal in use come on top. A lone Escape is told from the start of
// a sequence by a short timer; once a sequence has begun a longer one lets
// a sequence split over several reads arrive whole. A sequence it does not
// know is dropped whole, however long, and held in bounded memory; text
// pasted between the bracketed-paste marks is typed characters only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/virtual_mouse.h"

namespace platform::terminal {

struct InputEvent {
  enum Kind { kKey, kMouse };
  Kind kind = kKey;
  KeyStroke key;
  MouseReport mouse;
};

// A key string from terminfo and the key it stands for.
struct KeyString {
  std::string bytes;
  KeyStroke key;
};

class InputDecoder {
 public:
  static constexpr int64_t kEscapeMs = 25;     // a lone Escape
  static constexpr int64_t kSequenceMs = 300;  // the rest of a begun sequence

  explicit InputDecoder(bool utf8, std::vector<KeyString> extra_keys = {});

  // Decodes bytes that arrived at now_ms, appending what is complete.
  void Feed(std::string_view bytes, int64_t now_ms, std::vector<InputEvent>& out);
  // Gives what the timers decide once now_ms has reached Deadline().
  void Expire(int64_t now_ms, std::vector<InputEvent>& out);
  // When Expire has something to decide; nullopt when nothing is pending.
  std::optional<int64_t> Deadline() const;

 private:
  // What the bytes to come belong to.
  enum class Mode { kKeys, kSkipControl, kSkipString, kSkipStringEnd, kPaste };

  void Decode(std::vector<InputEvent>& out);
  // Each takes what it can from pending_; false when it needs more bytes.
  bool DecodeKey(std::vector<InputEvent>& out);
  bool DecodePasted(std::vector<InputEvent>& out);
  // Back to what a skipped sequence interrupted: keys or a paste.
  void Resume();

  bool utf8_;
  std::vector<KeyString> extra_keys_;
  Mode mode_ = Mode::kKeys;
  Mode resume_ = Mode::kKeys;  // after a skipped sequence
  std::string pending_;
  int64_t last_byte_ms_ = 0;
};

}  // namespace platform::terminal
