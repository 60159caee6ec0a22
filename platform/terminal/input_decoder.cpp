#include "platform/terminal/input_decoder.h"

#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform::terminal {

namespace {

constexpr uint8_t kEsc = 0x1B;

using pc_keys::kScanCodes;
using pc_keys::NamedKey;
using pc_keys::ScanCodes;
using enum pc_keys::NamedKey;

// Modifier bits as xterm numbers them in "1 + bits".
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

InputEvent Key(uint8_t character, uint8_t scan = 0) {
  InputEvent e;
  e.kind = InputEvent::kKey;
  e.key = {character, scan};
  return e;
}

InputEvent Named(NamedKey key, int mods) {
  const KeyStroke k =
      pc_keys::Named(key, (mods & kShift) != 0, (mods & kCtrl) != 0, (mods & (kAlt | kMeta)) != 0);
  return Key(k.character, k.scan);
}

InputEvent Mouse(MouseReport::Action action, int button, int column, int row) {
  InputEvent e;
  e.kind = InputEvent::kMouse;
  e.mouse = {action, button, column, row};
  return e;
}

// Escape followed by a character: Alt and that key. Alt+1 .. Alt+0 stand
// for F1 .. F10, for terminals that keep function keys for themselves.
InputEvent AltKey(uint8_t c) {
  if (c >= '0' && c <= '9') return Key(0, pc_keys::AltDigit(static_cast<char>(c)).scan);
  if (c >= 'a' && c <= 'z') return Key(0, pc_keys::kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Key(0, pc_keys::kLetterScan[c - 'A']);
  if (c == 0x7F || c == 0x08) return Key(0, pc_keys::kAltBackspace.scan);
  return Key(c);
}

InputEvent PlainByte(uint8_t c) {
  switch (c) {
    case 0x7F:
    case 0x08:
      return Key(8, pc_keys::kBackspace.scan);  // Backspace, whichever the terminal sends
    case 0x0D:
      return Key(13, pc_keys::kEnter.scan);
    case 0x0A:
      return Key(10, pc_keys::kEnter.scan);
    case 0x09:
      return Key(9, pc_keys::kTab.scan);
    default:
      return Key(c);
  }
}

// The longest sequence the decoder knows (an SGR mouse report at the
// largest position is 16 bytes); anything longer is no key.
constexpr std::size_t kLongestSequence = 32;
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr std::string_view kAltBracket = "\x1b]";

// What comes after a parsed piece.
enum class Then { kKeys, kSkipControl, kSkipString, kPaste };

struct Parsed {
  bool complete = false;  // false: the bytes so far may still become a sequence
  std::size_t length = 0;
  std::optional<InputEvent> event;  // nullopt: recognised and dropped
  Then then = Then::kKeys;
};

Parsed NeedMore() { return {}; }
Parsed Done(std::size_t length, std::optional<InputEvent> event, Then then = Then::kKeys) {
  return {true, length, std::move(event), then};
}

// The parameters of a control sequence: numbers split at ';'.
struct Params {
  std::array<int, 8> values{};
  int count = 0;
  char prefix = 0;  // '<', '?', '>' or '='
  int Get(int i, int fallback) const { return i < count && values[i] > 0 ? values[i] : fallback; }
};

Params ParseParams(std::string_view body) {
  Params p;
  if (!body.empty() && (body[0] == '<' || body[0] == '?' || body[0] == '>' || body[0] == '=')) {
    p.prefix = body[0];
    body.remove_prefix(1);
  }
  if (body.empty()) return p;
  p.count = 1;
  for (char c : body) {
    if (c == ';' || c == ':') {
      if (p.count < static_cast<int>(p.values.size())) ++p.count;
    } else if (c >= '0' && c <= '9' && p.values[p.count - 1] < 100000) {
      p.values[p.count - 1] = p.values[p.count - 1] * 10 + (c - '0');
    }
  }
  return p;
}

std::optional<InputEvent> MouseButtonEvent(int b, bool release, int column, int row) {
  if ((b & 64) != 0) {
    if ((b & 3) == 0) return Mouse(MouseReport::kWheelUp, 0, column, row);
    if ((b & 3) == 1) return Mouse(MouseReport::kWheelDown, 0, column, row);
    return std::nullopt;  // sideways wheel
  }
  if ((b & 128) != 0) return std::nullopt;  // extra buttons
  if ((b & 32) != 0) return Mouse(MouseReport::kMotion, b & 3, column, row);
  if (release) return Mouse(MouseReport::kRelease, b & 3, column, row);
  if ((b & 3) == 3) return Mouse(MouseReport::kRelease, -1, column, row);  // X10: no button named
  return Mouse(MouseReport::kPress, b & 3, column, row);
}

// "ESC [ n ~" numbers.
std::optional<InputEvent> TildeKey(int n, int mods) {
  switch (n) {
    case 1:
    case 7:
      return Named(kHome, mods);
    case 2:
      return Named(kInsert, mods);
    case 3:
      return Named(kDelete, mods);
    case 4:
    case 8:
      return Named(kEnd, mods);
    case 5:
      return Named(kPageUp, mods);
    case 6:
      return Named(kPageDown, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Named(static_cast<NamedKey>(kF1 + n - 11), mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Named(static_cast<NamedKey>(kF6 + n - 17), mods);
    case 23:
      return Named(kF11, mods);
    case 24:
      return Named(kF12, mods);
    // rxvt and the Linux console send Shift+F3 .. Shift+F10 as F13 .. F20.
    case 25:
    case 26:
      return Named(static_cast<NamedKey>(kF3 + n - 25), mods | kShift);
    case 28:
    case 29:
      return Named(static_cast<NamedKey>(kF5 + n - 28), mods | kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return Named(static_cast<NamedKey>(kF7 + n - 31), mods | kShift);
    default:
      return std::nullopt;
  }
}

// Final letters of "ESC [ ... X" and "ESC O X".
std::optional<InputEvent> LetterKey(char final, int mods) {
  switch (final) {
    case 'A':
      return Named(kUp, mods);
    case 'B':
      return Named(kDown, mods);
    case 'C':
      return Named(kRight, mods);
    case 'D':
      return Named(kLeft, mods);
    case 'H':
      return Named(kHome, mods);
    case 'F':
      return Named(kEnd, mods);
    case 'P':
      return Named(kF1, mods);
    case 'Q':
      return Named(kF2, mods);
    case 'R':
      return Named(kF3, mods);
    case 'S':
      return Named(kF4, mods);
    case 'Z':
      return Key(0, pc_keys::kShiftTab.scan);
    // rxvt: Shift+arrows as "ESC [ a", Ctrl+arrows as "ESC O a".
    case 'a':
      return Named(kUp, mods);
    case 'b':
      return Named(kDown, mods);
    case 'c':
      return Named(kRight, mods);
    case 'd':
      return Named(kLeft, mods);
    default:
      return std::nullopt;
  }
}

int ModsOf(int param) { return param > 1 ? param - 1 : 0; }

// Bytes from "ESC [".
Parsed ParseCsi(std::string_view buf) {
  if (buf.size() < 3) return NeedMore();
  if (buf[2] == '[') {  // Linux console F1-F5: ESC [ [ A .. E
    if (buf.size() < 4) return NeedMore();
    char c = buf[3];
    if (c >= 'A' && c <= 'E') return Done(4, Named(static_cast<NamedKey>(kF1 + (c - 'A')), 0));
    return Done(4, std::nullopt);
  }
  if (buf[2] == 'M') {  // X10 mouse: three bytes of button, column, row, each + 32
    if (buf.size() < 6) return NeedMore();
    int b = static_cast<uint8_t>(buf[3]) - 32;
    int column = static_cast<uint8_t>(buf[4]) - 32;
    int row = static_cast<uint8_t>(buf[5]) - 32;
    return Done(6, MouseButtonEvent(b, false, column, row));
  }
  std::size_t i = 2;
  while (i < buf.size() && static_cast<uint8_t>(buf[i]) >= 0x30 &&
         static_cast<uint8_t>(buf[i]) <= 0x3F)
    ++i;
  while (i < buf.size() && static_cast<uint8_t>(buf[i]) >= 0x20 &&
         static_cast<uint8_t>(buf[i]) <= 0x2F && buf[i] != '$') {
    ++i;
  }
  // Too long to be a key: the rest of it, however long, is skipped as it
  // comes, up to its final byte.
  if (i > kLongestSequence) return Done(i, std::nullopt, Then::kSkipControl);
  if (i >= buf.size()) return NeedMore();
  char final = buf[i];
  std::size_t length = i + 1;
  if (static_cast<uint8_t>(final) < 0x40 && final != '$') return Done(length, std::nullopt);
  if (buf.substr(0, length) == kPasteStart) return Done(length, std::nullopt, Then::kPaste);
  Params p = ParseParams(buf.substr(2, i - 2));
  if (p.prefix == '<' && (final == 'M' || final == 'm')) {  // SGR mouse
    return Done(length, MouseButtonEvent(p.values[0], final == 'm', p.Get(1, 1), p.Get(2, 1)));
  }
  if (p.prefix != 0) return Done(length, std::nullopt);
  if (final == 'M' && p.count == 3) {  // rxvt 1015 mouse
    return Done(length, MouseButtonEvent(p.values[0] - 32, false, p.Get(1, 1), p.Get(2, 1)));
  }
  switch (final) {
    case '~':
      return Done(length, TildeKey(p.Get(0, 0), ModsOf(p.Get(1, 1))));
    case '$':
      return Done(length, TildeKey(p.Get(0, 0), kShift));  // rxvt
    case '^':
      return Done(length, TildeKey(p.Get(0, 0), kCtrl));
    case '@':
      return Done(length, TildeKey(p.Get(0, 0), kCtrl | kShift));
    default:
      break;
  }
  int mods = ModsOf(p.Get(1, 1));
  if (final >= 'a' && final <= 'd') mods |= kShift;
  return Done(length, LetterKey(final, mods));
}

// Bytes from "ESC O": SS3 keys, maybe with a modifier digit before the
// final (older xterm and Konsole: ESC O 2 P for Shift+F1).
Parsed ParseSs3(std::string_view buf) {
  if (buf.size() < 3) return NeedMore();
  std::size_t i = 2;
  int mods = 0;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') {
    mods = ModsOf(buf[i] - '0');
    ++i;
  }
  if (i >= buf.size()) return i > 6 ? Done(i, std::nullopt) : NeedMore();
  char final = buf[i];
  std::size_t length = i + 1;
  if (final >= 'a' && final <= 'd') return Done(length, LetterKey(final, mods | kCtrl));
  if (final == 'M') return Done(length, Key(13, pc_keys::kEnter.scan));  // keypad Enter
  if (final >= 'p' && final <= 'y')
    return Done(length, Key(static_cast<uint8_t>('0' + final - 'p')));
  switch (final) {
    case 'j':
      return Done(length, Key('*'));
    case 'k':
      return Done(length, Key('+'));
    case 'm':
      return Done(length, Key('-'));
    case 'n':
      return Done(length, Key('.'));
    case 'o':
      return Done(length, Key('/'));
    default:
      return Done(length, LetterKey(final, mods));
  }
}

// One UTF-8 character; invalid bytes are dropped one at a time.
Parsed ParseUtf8(std::string_view buf) {
  auto lead = static_cast<uint8_t>(buf[0]);
  std::size_t need = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (need == 0 || lead >= 0xF8) return Done(1, std::nullopt);
  char32_t cp = lead & (0x7F >> need);
  for (std::size_t k = 1; k < need; ++k) {
    if (k >= buf.size()) return NeedMore();
    auto c = static_cast<uint8_t>(buf[k]);
    if ((c & 0xC0) != 0x80) return Done(k, std::nullopt);
    cp = (cp << 6) | (c & 0x3F);
  }
  std::optional<uint8_t> byte = TypedToCp437(cp);
  if (!byte) return Done(need, std::nullopt);
  return Done(need, Key(*byte));
}

// The longest number that opens an operating-system command (OSC 1337).
constexpr std::size_t kLongestCommandNumber = 5;

// Bytes from "ESC ]". A terminal's reply or a title is an operating-system
// command: a number, then ";" and the text (ESC ] 11;rgb:0/0/0 BEL), skipped
// up to its terminator, BEL or ESC \, however long. Anything else after
// ESC ] is Alt+] typed, and what follows it is typed too.
Parsed ParseCommandString(std::string_view buf) {
  std::size_t i = 2;
  while (i < buf.size() && i - 2 <= kLongestCommandNumber && buf[i] >= '0' && buf[i] <= '9') ++i;
  if (i >= buf.size()) return NeedMore();
  if (i > 2 && i - 2 <= kLongestCommandNumber && buf[i] == ';') {
    return Done(i + 1, std::nullopt, Then::kSkipString);
  }
  return Done(2, AltKey(']'));
}

Parsed ParseEscape(std::string_view buf) {
  if (buf.size() < 2) return NeedMore();
  auto b1 = static_cast<uint8_t>(buf[1]);
  if (b1 == '[') return ParseCsi(buf);
  if (b1 == 'O') return ParseSs3(buf);
  if (b1 == kEsc) {
    // rxvt sends Alt with a key sequence as Escape before it.
    if (buf.size() < 3) return NeedMore();
    if (buf[2] == '[' || buf[2] == 'O') {
      Parsed inner = ParseEscape(buf.substr(1));
      if (!inner.complete) return inner;
      if (inner.event && inner.event->kind == InputEvent::kKey && inner.event->key.character == 0) {
        for (const ScanCodes& s : kScanCodes) {
          if (inner.event->key.scan == s.plain) inner.event->key.scan = s.alt;
        }
      }
      return Done(inner.length + 1, inner.event, inner.then);
    }
    return Done(1, Key(27, pc_keys::kEscape.scan));
  }
  if (b1 == ']') return ParseCommandString(buf);
  if (b1 >= 0x20 || b1 == 0x08) return Done(2, AltKey(b1));
  return Done(1, Key(27, pc_keys::kEscape.scan));  // Escape, then a control key of its own
}

Parsed Parse(std::string_view buf, bool utf8) {
  auto b0 = static_cast<uint8_t>(buf[0]);
  if (b0 == kEsc) return ParseEscape(buf);
  if (b0 < 0x80) return Done(1, PlainByte(b0));
  if (utf8) return ParseUtf8(buf);
  // A single-byte locale: take the byte as Latin-1.
  std::optional<uint8_t> byte = TypedToCp437(b0);
  return Done(1, byte ? std::optional(Key(*byte)) : std::nullopt);
}

}  // namespace

InputDecoder::InputDecoder(bool utf8, std::vector<KeyString> extra_keys)
    : utf8_(utf8), extra_keys_(std::move(extra_keys)) {}

void InputDecoder::Feed(std::string_view bytes, int64_t now_ms, std::vector<InputEvent>& out) {
  if (bytes.empty()) return;
  pending_ += bytes;
  last_byte_ms_ = now_ms;
  Decode(out);
}

void InputDecoder::Decode(std::vector<InputEvent>& out) {
  while (!pending_.empty()) {
    switch (mode_) {
      case Mode::kKeys:
        if (!DecodeKey(out)) return;
        break;
      case Mode::kSkipControl: {
        // Up to and with the final byte; an Escape starts something new.
        const std::size_t end = pending_.find_first_of(
            "\x1b@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
        if (end == std::string::npos) {
          pending_.clear();
        } else {
          pending_.erase(0, pending_[end] == kEsc ? end : end + 1);
          Resume();
        }
        break;
      }
      case Mode::kSkipString: {
        const std::size_t end = pending_.find_first_of("\x07\x1b");
        if (end == std::string::npos) {
          pending_.clear();
        } else {
          const bool escape = pending_[end] == kEsc;
          pending_.erase(0, end + 1);
          if (escape) {
            mode_ = Mode::kSkipStringEnd;
          } else {
            Resume();
          }
        }
        break;
      }
      case Mode::kSkipStringEnd:
        // ESC \ ends the string; an Escape before anything else is the
        // start of what follows it.
        if (pending_[0] == '\\') {
          pending_.erase(0, 1);
        } else {
          pending_.insert(0, 1, static_cast<char>(kEsc));
        }
        Resume();
        break;
      case Mode::kPaste:
        if (!DecodePasted(out)) return;
        break;
    }
  }
}

bool InputDecoder::DecodeKey(std::vector<InputEvent>& out) {
  std::string_view buf = pending_;
  Parsed parsed = Parse(buf, utf8_);
  if (!parsed.complete) {
    // The terminal's own key strings from terminfo, when complete.
    for (const KeyString& k : extra_keys_) {
      if (buf == k.bytes) {
        out.push_back(Key(k.key.character, k.key.scan));
        pending_.clear();
        return true;
      }
    }
    return false;
  }
  if (buf[0] == kEsc && parsed.length > 2) {
    for (const KeyString& k : extra_keys_) {
      if (buf.substr(0, parsed.length) == k.bytes) parsed.event = Key(k.key.character, k.key.scan);
    }
  }
  if (parsed.event) out.push_back(*parsed.event);
  pending_.erase(0, parsed.length);
  switch (parsed.then) {
    case Then::kKeys:
      break;
    case Then::kSkipControl:
      mode_ = Mode::kSkipControl;
      break;
    case Then::kSkipString:
      mode_ = Mode::kSkipString;
      break;
    case Then::kPaste:
      mode_ = Mode::kPaste;
      break;
  }
  return true;
}

// Pasted text is the characters typed: never Alt and a key, never a
// sequence. Sequences in it, whole, and control characters other than
// Enter, line feed and Tab are dropped.
bool InputDecoder::DecodePasted(std::vector<InputEvent>& out) {
  const auto b0 = static_cast<uint8_t>(pending_[0]);
  if (b0 == kEsc) {
    if (pending_.starts_with(kPasteEnd)) {
      pending_.erase(0, kPasteEnd.size());
      mode_ = Mode::kKeys;
      resume_ = Mode::kKeys;
      return true;
    }
    if (kPasteEnd.starts_with(pending_)) return false;  // the end may be arriving
    // Any other sequence goes whole, the paste going on after it.
    const Parsed parsed = Parse(pending_, utf8_);
    if (!parsed.complete) return false;
    pending_.erase(0, parsed.length);
    if (parsed.then == Then::kSkipControl) mode_ = Mode::kSkipControl;
    if (parsed.then == Then::kSkipString) mode_ = Mode::kSkipString;
    if (mode_ != Mode::kPaste) resume_ = Mode::kPaste;
    return true;
  }
  if (b0 >= 0x80) {
    Parsed parsed = Parse(pending_, utf8_);
    if (!parsed.complete) return false;
    if (parsed.event) out.push_back(*parsed.event);
    pending_.erase(0, parsed.length);
    return true;
  }
  if ((b0 < 0x20 && b0 != '\r' && b0 != '\n' && b0 != '\t') || b0 == 0x7F) {
    pending_.erase(0, 1);
    return true;
  }
  out.push_back(PlainByte(b0));
  pending_.erase(0, 1);
  return true;
}

void InputDecoder::Expire(int64_t now_ms, std::vector<InputEvent>& out) {
  std::optional<int64_t> deadline = Deadline();
  if (!deadline || now_ms < *deadline) return;
  // A lone Escape (or two) is the key itself; a sequence that stopped
  // half-way is dropped rather than read as keys it is not. A paste or a
  // skipped sequence that went quiet is over.
  if (mode_ == Mode::kKeys && (pending_ == "\x1b" || pending_ == "\x1b\x1b")) {
    for (std::size_t i = 0; i < pending_.size(); ++i) out.push_back(Key(27, pc_keys::kEscape.scan));
  }
  // Alt+] and digits typed after it, not the number of a command: typed.
  if (mode_ == Mode::kKeys && pending_.starts_with(kAltBracket) &&
      pending_.find_first_not_of("0123456789", kAltBracket.size()) == std::string::npos) {
    out.push_back(AltKey(']'));
    for (std::size_t i = kAltBracket.size(); i < pending_.size(); ++i) {
      out.push_back(Key(static_cast<uint8_t>(pending_[i])));
    }
  }
  pending_.clear();
  mode_ = Mode::kKeys;
  resume_ = Mode::kKeys;
}

void InputDecoder::Resume() {
  mode_ = resume_;
  resume_ = Mode::kKeys;
}

std::optional<int64_t> InputDecoder::Deadline() const {
  if (mode_ != Mode::kKeys) return last_byte_ms_ + kSequenceMs;
  if (pending_.empty()) return std::nullopt;
  // Alt+] alone is answered as quickly as Escape: a terminal sends its
  // replies whole.
  if (pending_ == "\x1b" || pending_ == "\x1b\x1b" || pending_ == kAltBracket) {
    return last_byte_ms_ + kEscapeMs;
  }
  return last_byte_ms_ + kSequenceMs;
}

}  // namespace platform::terminal
