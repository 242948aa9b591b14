// Browser key presses (KeyboardEvent.key and its modifiers) as the keystrokes the machine's
// keyboard buffer holds: one code page 437 byte for a character, or a zero byte and the PC scan
// code for keys without one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::web {

struct Modifiers {
  bool shift = false, control = false, alt = false, meta = false;
};

// The keystroke of a key going down, named as KeyboardEvent.key names it ("a", "Enter", "F5",
// "ArrowUp"). Nothing for modifier keys alone, dead keys, keys the PC keyboard lacks, characters
// code page 437 lacks, and combinations with the Meta key (the desktop's own).
std::optional<std::string> KeystrokeOfBrowserKey(std::string_view key, Modifiers modifiers);

}  // namespace host::web
