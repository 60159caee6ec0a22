#include "platform/web/web_keys.h"

#include <array>
#include <string>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform::web {

namespace {

using pc_keys::NamedKey;

struct BrowserKey {
  std::string_view name;
  NamedKey key;
};

// The browser's names of the keys without a character. F11 and F12, which
// the program reads nowhere, stay the browser's (full screen, its tools).
constexpr std::array<BrowserKey, 20> kBrowserKeys = {{
    {"F1", pc_keys::kF1},         {"F2", pc_keys::kF2},          {"F3", pc_keys::kF3},
    {"F4", pc_keys::kF4},         {"F5", pc_keys::kF5},          {"F6", pc_keys::kF6},
    {"F7", pc_keys::kF7},         {"F8", pc_keys::kF8},          {"F9", pc_keys::kF9},
    {"F10", pc_keys::kF10},       {"Home", pc_keys::kHome},      {"ArrowUp", pc_keys::kUp},
    {"PageUp", pc_keys::kPageUp}, {"ArrowLeft", pc_keys::kLeft}, {"ArrowRight", pc_keys::kRight},
    {"End", pc_keys::kEnd},       {"ArrowDown", pc_keys::kDown}, {"PageDown", pc_keys::kPageDown},
    {"Insert", pc_keys::kInsert}, {"Delete", pc_keys::kDelete},
}};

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
  for (const BrowserKey& named : kBrowserKeys) {
    if (key == named.name)
      return pc_keys::Named(named.key, mods.shift, mods.ctrl, mods.alt || mods.meta);
  }
  if (key == "Enter") return pc_keys::kEnter;
  if (key == "Escape") return pc_keys::kEscape;
  if (key == "Backspace") return pc_keys::kBackspace;
  // Tab is left to the browser, which moves the focus with it to the
  // page's buttons: the program reads no Tab.
  if (key == "Tab") return std::nullopt;

  // Alt with a digit stands for the function key of that number, for
  // keyboards and systems that keep F1 to F10 for themselves; Alt with a
  // letter is that letter's Alt code. `code` is used because Alt changes
  // what `key` says on many layouts.
  if (mods.alt && !mods.ctrl) {
    if (code.size() == 6 && code.substr(0, 5) == "Digit") {
      const char digit = code[5];
      if (digit >= '0' && digit <= '9') return pc_keys::AltDigit(digit);
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
      return Scan(pc_keys::kLetterScan[code[3] - 'A']);
    }
    return std::nullopt;
  }
  if (mods.ctrl && !mods.alt) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
      return KeyStroke{static_cast<uint8_t>(code[3] - 'A' + 1),
                       pc_keys::kLetterScan[code[3] - 'A']};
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
