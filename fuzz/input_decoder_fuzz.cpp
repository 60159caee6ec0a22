// The terminal's input decoder on any bytes, split into reads of any size
// at any times, with any extra key strings: it never holds bytes once its
// timers have run out, and it gives no more events than bytes came in.
// Besides, a stream of well-formed keys and mouse reports, split anywhere
// and arriving faster than the sequence timer, decodes to exactly those
// keys and reports.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/input_decoder.h"

namespace {

using platform::KeyStroke;
using platform::MouseReport;
using platform::terminal::InputDecoder;
using platform::terminal::InputEvent;

void AnyBytes(FuzzedDataProvider& in) {
  const bool utf8 = in.ConsumeBool();
  std::vector<platform::terminal::KeyString> extra;
  const int extras = in.ConsumeIntegralInRange(0, 3);
  for (int k = 0; k < extras; ++k) {
    platform::terminal::KeyString key;
    key.bytes = "\x1b" + in.ConsumeRandomLengthString(6);
    key.key = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
    extra.push_back(key);
  }
  InputDecoder decoder(utf8, extra);
  std::vector<InputEvent> out;
  int64_t now = in.ConsumeIntegralInRange<int64_t>(0, 1'000'000);
  std::size_t fed = 0;
  int64_t last_byte = now;
  while (in.remaining_bytes() > 0) {
    const std::string bytes = in.ConsumeRandomLengthString(64);
    decoder.Feed(bytes, now, out);
    fed += bytes.size();
    if (!bytes.empty()) last_byte = now;
    now += in.ConsumeIntegralInRange<int64_t>(0, 400);
    if (const auto deadline = decoder.Deadline()) {
      FUZZ_CHECK(*deadline >= last_byte + InputDecoder::kEscapeMs &&
                     *deadline <= last_byte + InputDecoder::kSequenceMs,
                 "a deadline between the two timers after the last byte");
      if (*deadline <= now) decoder.Expire(now, out);
    }
  }
  decoder.Expire(now + InputDecoder::kSequenceMs, out);
  FUZZ_CHECK(!decoder.Deadline().has_value(), "nothing is held once both timers have run out");
  // Equal extra strings may each give a key for the same bytes.
  FUZZ_CHECK(out.size() <= fed * (extra.size() + 1), "no more events than bytes");
  for (const InputEvent& e : out) {
    if (e.kind == InputEvent::kMouse) {
      FUZZ_CHECK(e.mouse.button >= -1 && e.mouse.button <= 3, "a mouse button the report can name");
    }
  }
}

// One well-formed input and the event it must give.
struct Token {
  std::string bytes;
  InputEvent event;
  bool lone_escape = false;  // must be followed by a pause
};

InputEvent KeyEvent(uint8_t character, uint8_t scan) {
  InputEvent e;
  e.kind = InputEvent::kKey;
  e.key = {character, scan};
  return e;
}

Token MakeToken(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: {  // a printable character
      const auto c = static_cast<uint8_t>(in.ConsumeIntegralInRange(0x20, 0x7E));
      return {std::string(1, static_cast<char>(c)), KeyEvent(c, 0)};
    }
    case 1: {  // xterm function keys F1..F4 (SS3) and F5..F10 (CSI n ~)
      const int f = in.ConsumeIntegralInRange(0, 9);
      static const char* const kF[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                       "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
      return {kF[f], KeyEvent(0, static_cast<uint8_t>(59 + f))};
    }
    case 2: {  // arrows, Home and End
      static const struct {
        const char* bytes;
        uint8_t scan;
      } kMoves[] = {{"\x1b[A", 72}, {"\x1b[B", 80}, {"\x1b[C", 77}, {"\x1b[D", 75},
                    {"\x1b[H", 71}, {"\x1b[F", 79}, {"\x1bOA", 72}, {"\x1bOB", 80}};
      const auto& m = kMoves[in.ConsumeIntegralInRange(0, 7)];
      return {m.bytes, KeyEvent(0, m.scan)};
    }
    case 3:  // Page Up and Page Down
      return in.ConsumeBool() ? Token{"\x1b[5~", KeyEvent(0, 73)}
                              : Token{"\x1b[6~", KeyEvent(0, 81)};
    case 4:
      return {"\r", KeyEvent(13, 28)};
    case 5:
      return {"\x7f", KeyEvent(8, 14)};
    case 6: {  // an SGR mouse report
      InputEvent e;
      e.kind = InputEvent::kMouse;
      const int button = in.ConsumeIntegralInRange(0, 2);
      const bool release = in.ConsumeBool();
      const int column = in.ConsumeIntegralInRange(1, 500);
      const int row = in.ConsumeIntegralInRange(1, 300);
      e.mouse = {release ? MouseReport::kRelease : MouseReport::kPress, button, column, row};
      return {"\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                  std::to_string(row) + (release ? "m" : "M"),
              e};
    }
    default:
      return {"\x1b", KeyEvent(27, 1), true};
  }
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == InputEvent::kKey) {
    return a.key.character == b.key.character && a.key.scan == b.key.scan;
  }
  return a.mouse.action == b.mouse.action && a.mouse.button == b.mouse.button &&
         a.mouse.column == b.mouse.column && a.mouse.row == b.mouse.row;
}

void WellFormedKeys(FuzzedDataProvider& in) {
  InputDecoder decoder(in.ConsumeBool());
  std::vector<InputEvent> want, out;
  int64_t now = 1000;
  const int count = in.ConsumeIntegralInRange(1, 32);
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    const Token token = MakeToken(in);
    want.push_back(token.event);
    bytes += token.bytes;
    if (!token.lone_escape && k + 1 < count) continue;
    // Send what has gathered in reads of any size, each within the
    // Escape timer of the one before; then let the timers run out.
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, bytes.size() - at);
      decoder.Feed(std::string_view(bytes).substr(at, n), now, out);
      at += n;
      now += in.ConsumeIntegralInRange<int64_t>(0, InputDecoder::kEscapeMs - 1);
    }
    bytes.clear();
    now += InputDecoder::kSequenceMs;
    decoder.Expire(now, out);
  }
  FUZZ_CHECK(out.size() == want.size(), "every well-formed key gives one event, no more");
  for (std::size_t i = 0; i < want.size(); ++i) {
    FUZZ_CHECK(SameEvent(out[i], want[i]),
               "well-formed input " + std::to_string(i) + " decodes as sent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    AnyBytes(in);
  } else {
    WellFormedKeys(in);
  }
  return 0;
}
