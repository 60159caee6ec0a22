#include "platform/web/web_keys.h"

#include <array>
#include <string>

#include "platform/cp437.h"

namespace platform::web {

namespace {

struct NamedKey {
  std::string_view name;
  uint8_t plain, shift, ctrl, alt;  // PC scan codes
};

// The keys without a character, with the codes the PC gives them plain,
// with Shift, with Ctrl and with Alt. F11 and F12, which the program reads
// nowhere, stay the browser's (full screen, its tools).
constexpr std::array<NamedKey, 20> kNamedKeys = {{
    {"F1", 59, 84, 94, 104},      {"F2", 60, 85, 95, 105},         {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},      {"F5", 63, 88, 98, 108},         {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},     {"F8", 66, 91, 101, 111},        {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},    {"Home", 71, 71, 119, 151},      {"ArrowUp", 72, 72, 141, 152},
    {"PageUp", 73, 73, 132, 153}, {"ArrowLeft", 75, 75, 115, 155}, {"ArrowRight", 77, 77, 116, 157},
    {"End", 79, 79, 117, 159},    {"ArrowDown", 80, 80, 145, 160}, {"PageDown", 81, 81, 118, 161},
    {"Insert", 82, 82, 146, 162}, {"Delete", 83, 83, 147, 163},
}};

// PC scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

KeyStroke Scan(uint8_t scan) { return {0, scan}; }

// The one code point of a key that types a character; 0 otherwise.
char32_t SingleCharacter(std::string_view key) {
  std::u32string decoded;
  if (!DecodeUtf8(key, decoded) || decoded.size() != 1) return 0;
  return decoded[0];
}

}  // namespace

std::optional<KeyStroke> KeyFromBrowser(std::string_view key, std::string_view code,
                                        KeyModifiers mods) {
  for (const NamedKey& named : kNamedKeys) {
    if (key != named.name) continue;
    if (mods.ctrl) return Scan(named.ctrl);
    if (mods.alt || mods.meta) return Scan(named.alt);
    if (mods.shift) return Scan(named.shift);
    return Scan(named.plain);
  }
  if (key == "Enter") return KeyStroke{13, 28};
  if (key == "Escape") return KeyStroke{27, 1};
  if (key == "Backspace") return KeyStroke{8, 14};
  // Tab is left to the browser, which moves the focus with it to the
  // page's buttons: the program reads no Tab.
  if (key == "Tab") return std::nullopt;

  // Alt with a digit stands for the function key of that number, for
  // keyboards and systems that keep F1 to F10 for themselves; Alt with a
  // letter is that letter's Alt code. `code` is used because Alt changes
  // what `key` says on many layouts.
  if (mods.alt && !mods.ctrl) {
    if (code.size() == 6 && code.substr(0, 5) == "Digit") {
      char digit = code[5];
      if (digit == '0') return Scan(68);
      if (digit >= '1' && digit <= '9') return Scan(static_cast<uint8_t>(59 + (digit - '1')));
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
      return Scan(kLetterScan[code[3] - 'A']);
    }
    return std::nullopt;
  }
  if (mods.ctrl && !mods.alt) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
      return KeyStroke{static_cast<uint8_t>(code[3] - 'A' + 1), kLetterScan[code[3] - 'A']};
    }
    return std::nullopt;
  }
  if (mods.meta) return std::nullopt;  // the system's own shortcuts

  char32_t typed = SingleCharacter(key);
  if (typed == 0 || typed < 0x20) return std::nullopt;
  if (typed < 0x7F) return KeyStroke{static_cast<uint8_t>(typed), 0};
  if (std::optional<uint8_t> byte = TypedToCp437(typed)) return KeyStroke{*byte, 0};
  return std::nullopt;
}

}  // namespace platform::web
