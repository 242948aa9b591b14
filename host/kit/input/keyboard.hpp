// The PC keyboard as the machine's keyboard buffer sees it: a key named apart from any frontend,
// the modifiers held with it, and the keystroke the pair gives (one byte for a character, or a
// zero byte and the key's scan code). The window, the browser and the terminal each name their
// own events' keys this way and take the keystroke from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The PC keys whose keystroke does not depend on the keyboard layout, and the letter and digit
// keys whose keystroke does not with Ctrl or Alt held.
// clang-format off
enum class Key : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Enter, Escape, Backspace, Tab,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
};
// clang-format on

struct KeyModifiers {
  bool shift = false, control = false, alt = false;
};

// The letter key for `character` in either case, or the digit key for a digit.
std::optional<Key> KeyOfCharacter(char32_t character);
// Whether `key` is one of the letters A-Z.
bool IsLetterKey(Key key);

// The keystroke `key` gives with `modifiers` held, as the bytes the keyboard buffer holds:
// - F1-F12, the arrows and the editing keys: a zero byte and the scan code for the key alone,
//   with Shift, with Ctrl or with Alt (Alt counts over Ctrl, Ctrl over Shift);
// - Enter 13 (Ctrl: 10; nothing with Alt, which the display takes for itself), Escape 27,
//   Backspace 8 (Ctrl: 127), Tab 9 (Shift: a zero byte and scan code 15);
// - a letter with Ctrl its control byte 1-26; Ctrl+2 the NUL key (a zero byte and scan code 3);
//   a letter or digit with Alt a zero byte and its Alt scan code.
// Nothing otherwise: a letter or digit alone or with Shift types the character the frontend's
// layout gives, and Ctrl with Alt is AltGr, which types one too.
std::optional<std::string> PcKeystroke(Key key, KeyModifiers modifiers);

}  // namespace host
