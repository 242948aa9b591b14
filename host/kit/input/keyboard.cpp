// The PC keyboard's scan codes, written once: the keys without a character under each modifier,
// the letter keys' codes that Alt gives, Alt with the digit row, and the bytes of the keys that
// give a control character.
#include "host/kit/input/keyboard.hpp"

#include <array>
#include <cstddef>

namespace host {

namespace {

// A key without a character, and its scan codes alone, with Shift, with Ctrl and with Alt.
struct ExtendedKey {
  Key key;
  uint8_t plain, shifted, control, alt;
};

// In the order of Key, from F1 to Delete.
constexpr std::array<ExtendedKey, 22> kExtendedKeys{{
    {Key::F1, 0x3B, 0x54, 0x5E, 0x68},     {Key::F2, 0x3C, 0x55, 0x5F, 0x69},
    {Key::F3, 0x3D, 0x56, 0x60, 0x6A},     {Key::F4, 0x3E, 0x57, 0x61, 0x6B},
    {Key::F5, 0x3F, 0x58, 0x62, 0x6C},     {Key::F6, 0x40, 0x59, 0x63, 0x6D},
    {Key::F7, 0x41, 0x5A, 0x64, 0x6E},     {Key::F8, 0x42, 0x5B, 0x65, 0x6F},
    {Key::F9, 0x43, 0x5C, 0x66, 0x70},     {Key::F10, 0x44, 0x5D, 0x67, 0x71},
    {Key::F11, 0x85, 0x87, 0x89, 0x8B},    {Key::F12, 0x86, 0x88, 0x8A, 0x8C},
    {Key::Up, 0x48, 0x48, 0x8D, 0x98},     {Key::Down, 0x50, 0x50, 0x91, 0xA0},
    {Key::Left, 0x4B, 0x4B, 0x73, 0x9B},   {Key::Right, 0x4D, 0x4D, 0x74, 0x9D},
    {Key::Home, 0x47, 0x47, 0x77, 0x97},   {Key::End, 0x4F, 0x4F, 0x75, 0x9F},
    {Key::PageUp, 0x49, 0x49, 0x84, 0x99}, {Key::PageDown, 0x51, 0x51, 0x76, 0xA1},
    {Key::Insert, 0x52, 0x52, 0x92, 0xA2}, {Key::Delete, 0x53, 0x53, 0x93, 0xA3},
}};

// Scan codes of the letter keys A-Z, which Alt with a letter gives.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with the digit row 0-9: Alt+1 to Alt+9 are 0x78-0x80, Alt+0 follows them.
constexpr std::array<uint8_t, 10> kAltDigitScanCodes = {0x81, 0x78, 0x79, 0x7A, 0x7B,
                                                        0x7C, 0x7D, 0x7E, 0x7F, 0x80};

constexpr uint8_t kNulScanCode = 0x03;      // Ctrl+2, the key that types a NUL
constexpr uint8_t kBackTabScanCode = 0x0F;  // Shift+Tab
constexpr char kEnter = 13, kControlEnter = 10, kEscape = 27, kBackspace = 8;
constexpr char kControlBackspace = 127, kTab = 9;

constexpr std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

constexpr bool InKeyOrder() {
  for (std::size_t i = 0; i < kExtendedKeys.size(); ++i)
    if (Index(kExtendedKeys[i].key) != Index(Key::F1) + i) return false;
  return Index(kExtendedKeys.back().key) == Index(Key::Delete);
}
static_assert(InKeyOrder(), "kExtendedKeys is indexed by Key");
static_assert(Index(Key::Z) - Index(Key::A) + 1 == kLetterScanCodes.size());
static_assert(Index(Key::Digit9) - Index(Key::Digit0) + 1 == kAltDigitScanCodes.size());

bool IsExtended(Key key) { return Index(key) <= Index(Key::Delete); }
bool IsDigit(Key key) {
  return Index(key) >= Index(Key::Digit0) && Index(key) <= Index(Key::Digit9);
}

std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string Byte(char value) { return std::string(1, value); }

std::optional<std::string> ExtendedKeystroke(Key key, KeyModifiers modifiers) {
  const ExtendedKey& codes = kExtendedKeys[Index(key) - Index(Key::F1)];
  return Extended(modifiers.alt       ? codes.alt
                  : modifiers.control ? codes.control
                  : modifiers.shift   ? codes.shifted
                                      : codes.plain);
}

// A letter or digit key: only Ctrl or only Alt makes a keystroke of it.
std::optional<std::string> CharacterKeystroke(Key key, KeyModifiers modifiers) {
  if (modifiers.alt == modifiers.control) return std::nullopt;
  if (modifiers.alt) {
    if (IsLetterKey(key)) return Extended(kLetterScanCodes[Index(key) - Index(Key::A)]);
    return Extended(kAltDigitScanCodes[Index(key) - Index(Key::Digit0)]);
  }
  if (IsLetterKey(key)) return Byte(static_cast<char>(Index(key) - Index(Key::A) + 1));
  if (key == Key::Digit2) return Extended(kNulScanCode);
  return std::nullopt;
}

}  // namespace

bool IsLetterKey(Key key) { return Index(key) >= Index(Key::A) && Index(key) <= Index(Key::Z); }

std::optional<Key> KeyOfCharacter(char32_t character) {
  const auto offset = [](char32_t c, char32_t first) { return static_cast<uint8_t>(c - first); };
  if (character >= U'a' && character <= U'z')
    return static_cast<Key>(Index(Key::A) + offset(character, U'a'));
  if (character >= U'A' && character <= U'Z')
    return static_cast<Key>(Index(Key::A) + offset(character, U'A'));
  if (character >= U'0' && character <= U'9')
    return static_cast<Key>(Index(Key::Digit0) + offset(character, U'0'));
  return std::nullopt;
}

std::optional<std::string> PcKeystroke(Key key, KeyModifiers modifiers) {
  if (IsExtended(key)) return ExtendedKeystroke(key, modifiers);
  if (IsLetterKey(key) || IsDigit(key)) return CharacterKeystroke(key, modifiers);
  switch (key) {
    case Key::Enter:
      if (modifiers.alt) return std::nullopt;
      return Byte(modifiers.control ? kControlEnter : kEnter);
    case Key::Escape: return Byte(kEscape);
    case Key::Backspace: return Byte(modifiers.control ? kControlBackspace : kBackspace);
    case Key::Tab: return modifiers.shift ? Extended(kBackTabScanCode) : Byte(kTab);
    default: return std::nullopt;
  }
}

}  // namespace host
