// Browser keyboard events to PC key strokes, as the keyboard BIOS gives
// them. Pure, so that the table is tested without a browser.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace platform::web {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// `key` is KeyboardEvent.key ("F1", "ArrowUp", "a", "?"), `code` is
// KeyboardEvent.code ("Digit1", "KeyA"), which names the key whatever the
// layout makes Alt+key type. nullopt for keys the program has no use for
// (modifiers alone, dead keys, characters outside the code page), which the
// page then leaves to the browser.
std::optional<KeyStroke> KeyFromBrowser(std::string_view key, std::string_view code,
                                        KeyModifiers mods);

}  // namespace platform::web
