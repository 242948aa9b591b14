// SDL key presses to PC keystrokes: SDL's keys named as the kit's PC keys, whose keystrokes the
// kit gives, and code page 437 bytes for typed text.
#include "host/window/keys.hpp"

#include <array>
#include <utility>

#include "host/kit/input/keyboard.hpp"
#include "host/kit/input/utf8.hpp"
#include "host/kit/picture/cp437.hpp"

namespace host::window {

namespace {

// SDL's keys that are PC keys without a character.
constexpr std::array<std::pair<SDL_Keycode, Key>, 27> kNamedKeys{{
    {SDLK_F1, Key::F1},         {SDLK_F2, Key::F2},
    {SDLK_F3, Key::F3},         {SDLK_F4, Key::F4},
    {SDLK_F5, Key::F5},         {SDLK_F6, Key::F6},
    {SDLK_F7, Key::F7},         {SDLK_F8, Key::F8},
    {SDLK_F9, Key::F9},         {SDLK_F10, Key::F10},
    {SDLK_F11, Key::F11},       {SDLK_F12, Key::F12},
    {SDLK_UP, Key::Up},         {SDLK_DOWN, Key::Down},
    {SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},
    {SDLK_HOME, Key::Home},     {SDLK_END, Key::End},
    {SDLK_PAGEUP, Key::PageUp}, {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_INSERT, Key::Insert}, {SDLK_DELETE, Key::Delete},
    {SDLK_RETURN, Key::Enter},  {SDLK_KP_ENTER, Key::Enter},
    {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
}};

// The keypad's keys without Num Lock are the editing keys.
constexpr std::array<std::pair<SDL_Keycode, Key>, 10> kKeypadEditing{{
    {SDLK_KP_8, Key::Up},
    {SDLK_KP_2, Key::Down},
    {SDLK_KP_4, Key::Left},
    {SDLK_KP_6, Key::Right},
    {SDLK_KP_7, Key::Home},
    {SDLK_KP_1, Key::End},
    {SDLK_KP_9, Key::PageUp},
    {SDLK_KP_3, Key::PageDown},
    {SDLK_KP_0, Key::Insert},
    {SDLK_KP_PERIOD, Key::Delete},
}};

constexpr uint16_t kShift = KMOD_SHIFT, kControl = KMOD_CTRL, kAlt = KMOD_ALT;

std::optional<Key> Find(const auto& table, SDL_Keycode key) {
  for (const auto& [keycode, pcKey] : table)
    if (keycode == key) return pcKey;
  return std::nullopt;
}

// SDL names the letter and digit keys by the lower-case character they carry.
bool IsLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }
bool IsDigit(SDL_Keycode key) { return key >= SDLK_0 && key <= SDLK_9; }

KeyModifiers ModifiersOf(uint16_t modifiers) {
  return {(modifiers & kShift) != 0, (modifiers & kControl) != 0, (modifiers & kAlt) != 0};
}

}  // namespace

bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & kAlt) != 0;
}

bool IsScreenshotKey(SDL_Keycode key, uint16_t modifiers) {
  return key == SDLK_F5 && (modifiers & kControl) != 0 && (modifiers & (kAlt | kShift)) == 0;
}

bool KeySwallowsText(SDL_Keycode key, uint16_t modifiers) {
  // AltGr types characters of its own (KMOD_MODE, or Right Alt on some layouts): only Left Alt.
  return (modifiers & KMOD_LALT) != 0 && (modifiers & kControl) == 0 &&
         (IsLetter(key) || IsDigit(key));
}

std::optional<std::string> KeystrokeOfKey(SDL_Keycode key, uint16_t modifiers) {
  if (IsFullScreenToggle(key, modifiers) || IsScreenshotKey(key, modifiers)) return std::nullopt;
  const KeyModifiers held = ModifiersOf(modifiers);
  std::optional<Key> named = (modifiers & KMOD_NUM) == 0 ? Find(kKeypadEditing, key) : std::nullopt;
  if (!named) named = Find(kNamedKeys, key);
  if (named) return PcKeystroke(*named, held);
  // Letters and digits come as text input, but for Left Alt with either and Ctrl with a letter.
  const bool controlLetter = held.control && !held.alt && IsLetter(key);
  if (!KeySwallowsText(key, modifiers) && !controlLetter) return std::nullopt;
  return PcKeystroke(*KeyOfCharacter(static_cast<char32_t>(key)), held);
}

std::string KeystrokesOfText(std::string_view utf8) {
  std::string bytes;
  while (!utf8.empty()) {
    const Utf8Character character = DecodeUtf8(utf8);
    utf8.remove_prefix(character.length);  // a character cut short at the end is dropped
    if (character.status != Utf8Character::Status::Complete) continue;
    if (character.codePoint < 0x20 || character.codePoint == 0x7F) continue;
    if (const std::optional<uint8_t> byte = UnicodeToCp437(character.codePoint))
      bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace host::window
