// Key presses in the window as the keystrokes the machine's keyboard buffer holds: one byte for a
// character, or a zero byte and the PC scan code for keys without one.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::window {

// The keystroke of a key going down that does not arrive as text: Enter, Escape, Backspace, Tab,
// the arrows, function and editing keys, Ctrl with a letter, Alt with a letter or digit, the
// keypad without Num Lock. Nothing for keys whose character comes as text input, for modifier
// keys alone and for keys the PC keyboard lacks.
std::optional<std::string> KeystrokeOfKey(SDL_Keycode key, uint16_t modifiers);

// Whether a key press with these modifiers is the full-screen toggle (Alt+Enter).
bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers);

// Whether a key press with these modifiers asks for a screenshot (Ctrl+F5); the program never
// sees it.
bool IsScreenshotKey(SDL_Keycode key, uint16_t modifiers);

// Whether the text input that follows a key press with these modifiers is already in its
// keystroke (Alt with a letter or digit) and must not be typed a second time.
bool KeySwallowsText(SDL_Keycode key, uint16_t modifiers);

// The keystrokes of typed text (UTF-8): one code page 437 byte per character it has; characters
// code page 437 lacks and control characters are dropped.
std::string KeystrokesOfText(std::string_view utf8);

}  // namespace host::window
