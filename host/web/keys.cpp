// Browser key names to PC keystrokes. The browser has already applied the keyboard layout, Shift
// and Num Lock to KeyboardEvent.key, so a character arrives as itself and the keypad's editing
// keys arrive under the editing keys' names.
#include "host/web/keys.hpp"

#include <array>
#include <cstdint>

#include "host/kit/cp437.hpp"

namespace host::web {

namespace {

// A key without a character, and its scan codes alone, with Shift, with Ctrl and with Alt
// (0: the combination gives no keystroke).
struct NamedKey {
  std::string_view name;
  uint8_t plain, shifted, control, alt;
};

constexpr std::array<NamedKey, 22> kNamedKeys{{
    {"F1", 0x3B, 0x54, 0x5E, 0x68},        {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},        {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},        {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},        {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},        {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"F11", 0x85, 0x87, 0x89, 0x8B},       {"F12", 0x86, 0x88, 0x8A, 0x8C},
    {"ArrowUp", 0x48, 0x48, 0x8D, 0x98},   {"ArrowDown", 0x50, 0x50, 0x91, 0xA0},
    {"ArrowLeft", 0x4B, 0x4B, 0x73, 0x9B}, {"ArrowRight", 0x4D, 0x4D, 0x74, 0x9D},
    {"Home", 0x47, 0x47, 0x77, 0x97},      {"End", 0x4F, 0x4F, 0x75, 0x9F},
    {"PageUp", 0x49, 0x49, 0x84, 0x99},    {"PageDown", 0x51, 0x51, 0x76, 0xA1},
    {"Insert", 0x52, 0x52, 0x92, 0xA2},    {"Delete", 0x53, 0x53, 0x93, 0xA3},
}};

// Scan codes of the letter keys a-z, for Alt with a letter.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr uint8_t kAltDigitOne = 0x78;  // Alt+1 .. Alt+9, then Alt+0 at 0x81

std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The one code point of a key name that is a single character (UTF-8), if it is one.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || key.size() != length) return std::nullopt;
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(key[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return codePoint;
}

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

}  // namespace

std::optional<std::string> KeystrokeOfBrowserKey(std::string_view key, Modifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != key) continue;
    const uint8_t code = modifiers.alt       ? named.alt
                         : modifiers.control ? named.control
                         : modifiers.shift   ? named.shifted
                                             : named.plain;
    if (code == 0) return std::nullopt;
    return Extended(code);
  }
  if (key == "Enter") return modifiers.alt ? std::nullopt : std::optional(Byte(modifiers.control ? 10 : 13));
  if (key == "Escape") return Byte(27);
  if (key == "Backspace") return Byte(modifiers.control ? 127 : 8);
  if (key == "Tab") return modifiers.shift ? Extended(0x0F) : Byte(9);
  const std::optional<char32_t> character = SingleCharacter(key);
  if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
  const char32_t lower = Lower(*character);
  if (modifiers.alt && !modifiers.control) {
    if (lower >= U'a' && lower <= U'z') return Extended(kLetterScanCodes[lower - U'a']);
    if (lower >= U'0' && lower <= U'9')
      return Extended(static_cast<uint8_t>(kAltDigitOne + (lower == U'0' ? 9 : lower - U'1')));
    return std::nullopt;
  }
  if (modifiers.control && !modifiers.alt) {
    if (lower >= U'a' && lower <= U'z') return Byte(static_cast<int>(lower - U'a') + 1);
    return std::nullopt;
  }
  // Ctrl and Alt together is AltGr on many layouts: the character it typed.
  if (const std::optional<uint8_t> byte = UnicodeToCp437(*character)) return Byte(*byte);
  return std::nullopt;
}

}  // namespace host::web
