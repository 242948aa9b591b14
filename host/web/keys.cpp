// Browser key names to PC keystrokes. The browser has already applied the keyboard layout, Shift
// and Num Lock to KeyboardEvent.key, so a character arrives as itself and the keypad's editing
// keys arrive under the editing keys' names; the names become the kit's PC keys, whose keystrokes
// the kit gives.
#include "host/web/keys.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "host/kit/input/keyboard.hpp"
#include "host/kit/input/utf8.hpp"
#include "host/kit/picture/cp437.hpp"

namespace host::web {

namespace {

// The names KeyboardEvent.key gives the PC keys without a character.
// clang-format off
constexpr std::array<std::pair<std::string_view, Key>, 26> kNamedKeys{{
    {"F1", Key::F1},           {"F2", Key::F2},           {"F3", Key::F3},
    {"F4", Key::F4},           {"F5", Key::F5},           {"F6", Key::F6},
    {"F7", Key::F7},           {"F8", Key::F8},           {"F9", Key::F9},
    {"F10", Key::F10},         {"F11", Key::F11},         {"F12", Key::F12},
    {"ArrowUp", Key::Up},      {"ArrowDown", Key::Down},  {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"Home", Key::Home},      {"End", Key::End},
    {"PageUp", Key::PageUp},   {"PageDown", Key::PageDown}, {"Insert", Key::Insert},
    {"Delete", Key::Delete},   {"Enter", Key::Enter},     {"Escape", Key::Escape},
    {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
}};
// clang-format on

std::optional<Key> NamedKey(std::string_view name) {
  for (const auto& [keyName, key] : kNamedKeys)
    if (keyName == name) return key;
  return std::nullopt;
}

// The one code point of a key name that is a single character (UTF-8), if it is one.
std::optional<char32_t> SingleCharacter(std::string_view name) {
  const Utf8Character character = DecodeUtf8(name);
  if (character.status != Utf8Character::Status::Complete || character.length != name.size())
    return std::nullopt;
  return character.codePoint;
}

}  // namespace

std::optional<std::string> KeystrokeOfBrowserKey(std::string_view key, Modifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  const KeyModifiers held{modifiers.shift, modifiers.control, modifiers.alt};
  if (const std::optional<Key> named = NamedKey(key)) return PcKeystroke(*named, held);
  const std::optional<char32_t> character = SingleCharacter(key);
  if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
  // Alt alone with a letter or digit, or Ctrl alone with a letter, is the PC's combination
  // (nothing for other keys); Ctrl and Alt together is AltGr on many layouts: the character it
  // typed.
  if (modifiers.alt != modifiers.control) {
    const std::optional<Key> pcKey = KeyOfCharacter(*character);
    if (!pcKey || (modifiers.control && !IsLetterKey(*pcKey))) return std::nullopt;
    return PcKeystroke(*pcKey, held);
  }
  if (const std::optional<uint8_t> byte = UnicodeToCp437(*character))
    return std::string(1, static_cast<char>(*byte));
  return std::nullopt;
}

}  // namespace host::web
