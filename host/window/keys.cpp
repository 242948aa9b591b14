// SDL key presses to PC keystrokes: the scan codes the keyboard buffer holds for keys without a
// character, and code page 437 bytes for typed text.
#include "host/window/keys.hpp"

#include <array>

#include "host/kit/cp437.hpp"

namespace host::window {

namespace {

// A key without a character, and its scan codes alone, with Shift, with Ctrl and with Alt
// (0: the combination gives no keystroke).
struct ExtendedKey {
  SDL_Keycode key;
  uint8_t plain, shifted, control, alt;
};

constexpr std::array<ExtendedKey, 22> kExtendedKeys{{
    {SDLK_F1, 0x3B, 0x54, 0x5E, 0x68},
    {SDLK_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDLK_F3, 0x3D, 0x56, 0x60, 0x6A},
    {SDLK_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDLK_F5, 0x3F, 0x58, 0x62, 0x6C},
    {SDLK_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDLK_F7, 0x41, 0x5A, 0x64, 0x6E},
    {SDLK_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDLK_F9, 0x43, 0x5C, 0x66, 0x70},
    {SDLK_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDLK_F11, 0x85, 0x87, 0x89, 0x8B},
    {SDLK_F12, 0x86, 0x88, 0x8A, 0x8C},
    {SDLK_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDLK_DOWN, 0x50, 0x50, 0x91, 0xA0},
    {SDLK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDLK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},
    {SDLK_HOME, 0x47, 0x47, 0x77, 0x97},
    {SDLK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDLK_PAGEUP, 0x49, 0x49, 0x84, 0x99},
    {SDLK_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDLK_INSERT, 0x52, 0x52, 0x92, 0xA2},
    {SDLK_DELETE, 0x53, 0x53, 0x93, 0xA3},
}};

// The keypad's keys without Num Lock are the editing keys.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> kKeypadEditing{{
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

// Scan codes of the letter keys a-z and of the digit row 1-9, 0 with Alt.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr uint8_t kAltDigitOne = 0x78;  // Alt+1 .. Alt+9, then Alt+0 at 0x81

constexpr uint16_t kShift = KMOD_SHIFT, kControl = KMOD_CTRL, kAlt = KMOD_ALT;

std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

std::optional<std::string> Byte(int value) { return std::string(1, static_cast<char>(value)); }

bool IsLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }
bool IsDigit(SDL_Keycode key) { return key >= SDLK_0 && key <= SDLK_9; }

}  // namespace

bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & kAlt) != 0;
}

bool IsScreenshotKey(SDL_Keycode key, uint16_t modifiers) {
  return key == SDLK_F5 && (modifiers & kControl) != 0 && (modifiers & (kAlt | kShift)) == 0;
}

bool KeySwallowsText(SDL_Keycode key, uint16_t modifiers) {
  // AltGr types characters of its own (KMOD_MODE, or Right Alt on some layouts): only Left Alt.
  return (modifiers & KMOD_LALT) != 0 && (modifiers & kControl) == 0 && (IsLetter(key) || IsDigit(key));
}

std::optional<std::string> KeystrokeOfKey(SDL_Keycode key, uint16_t modifiers) {
  const bool shift = (modifiers & kShift) != 0, control = (modifiers & kControl) != 0;
  const bool alt = (modifiers & kAlt) != 0;
  if (IsFullScreenToggle(key, modifiers) || IsScreenshotKey(key, modifiers)) return std::nullopt;
  if ((modifiers & KMOD_NUM) == 0)
    for (const auto& [keypad, editing] : kKeypadEditing)
      if (key == keypad) key = editing;
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (extended.key != key) continue;
    const uint8_t code = alt ? extended.alt : control ? extended.control : shift ? extended.shifted : extended.plain;
    if (code == 0) return std::nullopt;
    return Extended(code);
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Byte(control ? 10 : 13);
    case SDLK_ESCAPE:
      return Byte(27);
    case SDLK_BACKSPACE:
      return Byte(control ? 127 : 8);
    case SDLK_TAB:
      return shift ? Extended(0x0F) : *Byte(9);
    default:
      break;
  }
  if (KeySwallowsText(key, modifiers)) {
    if (IsLetter(key)) return Extended(kLetterScanCodes[static_cast<std::size_t>(key - SDLK_a)]);
    const int digit = key == SDLK_0 ? 9 : static_cast<int>(key - SDLK_1);
    return Extended(static_cast<uint8_t>(kAltDigitOne + digit));
  }
  if (control && !alt && IsLetter(key)) return Byte(static_cast<int>(key - SDLK_a) + 1);
  return std::nullopt;
}

std::string KeystrokesOfText(std::string_view utf8) {
  std::string bytes;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[at]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length == 1 ? lead < 0x80 : at + static_cast<std::size_t>(length) <= utf8.size();
    for (int i = 1; valid && i < length; ++i) {
      const auto next = static_cast<uint8_t>(utf8[at + static_cast<std::size_t>(i)]);
      valid = (next & 0xC0) == 0x80;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    at += valid ? static_cast<std::size_t>(length) : 1;
    if (!valid || codePoint < 0x20 || codePoint == 0x7F) continue;
    if (const std::optional<uint8_t> byte = UnicodeToCp437(codePoint)) bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace host::window
