// Key presses in the window to PC keystrokes, as a table; typed text to code page 437 bytes.
#include "host/window/keys.hpp"

#include <gtest/gtest.h>

namespace {

// A key without a character is sent as two bytes, zero and then a scan code: Scan(0x48) is 00 48.
// The braces make a list of two characters, and the cast is needed because braces refuse to narrow
// an int to char.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }
// Parentheses matter here: they ask for one copy of the character, where braces would make a
// two-character string of 1 and the value.
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t modifiers;
  // No value means the press makes no keystroke at all, which is different from an empty string.
  std::optional<std::string> keystroke;
};

class KeyTableTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, GivesThePcKeystroke) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(host::window::KeystrokeOfKey(c.key, c.modifiers), c.keystroke) << c.name;
}

// Num Lock is reported in the modifiers as long as it is on, whatever key is pressed. The kNum
// cases for keypad Enter and Down show that it leaves those keys alone, while it turns keypad 8
// from Up into text.
constexpr uint16_t kNone = KMOD_NONE, kNum = KMOD_NUM;

// A modifier picks another code for the same key. F1 is 3B plain and 54 with Shift; the Ctrl codes
// start at 5E, so Ctrl+F2 is 5F, and the Alt codes at 68, so Alt+F4 is 6B. Ctrl with a letter
// gives its place in the alphabet, from 1 for A to 26 for Z.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    testing::Values(
        KeyCase{"Enter", SDLK_RETURN, kNone, Byte(13)},
        KeyCase{"keypad Enter", SDLK_KP_ENTER, kNum, Byte(13)},
        KeyCase{"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, Byte(10)},
        KeyCase{"Escape", SDLK_ESCAPE, kNone, Byte(27)},
        KeyCase{"Backspace", SDLK_BACKSPACE, kNone, Byte(8)},
        KeyCase{"Tab", SDLK_TAB, kNone, Byte(9)},
        KeyCase{"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Scan(0x0F)},
        KeyCase{"Up", SDLK_UP, kNone, Scan(0x48)}, KeyCase{"Down", SDLK_DOWN, kNum, Scan(0x50)},
        KeyCase{"Left", SDLK_LEFT, kNone, Scan(0x4B)},
        KeyCase{"Right", SDLK_RIGHT, kNone, Scan(0x4D)},
        KeyCase{"Ctrl+Left", SDLK_LEFT, KMOD_RCTRL, Scan(0x73)},
        KeyCase{"Home", SDLK_HOME, kNone, Scan(0x47)}, KeyCase{"End", SDLK_END, kNone, Scan(0x4F)},
        KeyCase{"PgUp", SDLK_PAGEUP, kNone, Scan(0x49)},
        KeyCase{"PgDn", SDLK_PAGEDOWN, kNone, Scan(0x51)},
        KeyCase{"Ins", SDLK_INSERT, kNone, Scan(0x52)},
        KeyCase{"Del", SDLK_DELETE, kNone, Scan(0x53)}, KeyCase{"F1", SDLK_F1, kNone, Scan(0x3B)},
        KeyCase{"F10", SDLK_F10, kNone, Scan(0x44)}, KeyCase{"F11", SDLK_F11, kNone, Scan(0x85)},
        KeyCase{"F12", SDLK_F12, kNone, Scan(0x86)},
        KeyCase{"Shift+F1", SDLK_F1, KMOD_RSHIFT, Scan(0x54)},
        KeyCase{"Ctrl+F2", SDLK_F2, KMOD_LCTRL, Scan(0x5F)},
        KeyCase{"Alt+F4", SDLK_F4, KMOD_LALT, Scan(0x6B)},
        KeyCase{"keypad 8 without Num Lock", SDLK_KP_8, kNone, Scan(0x48)},
        KeyCase{"keypad . without Num Lock", SDLK_KP_PERIOD, kNone, Scan(0x53)},
        KeyCase{"keypad 8 with Num Lock types text", SDLK_KP_8, kNum, std::nullopt},
        KeyCase{"Ctrl+A", SDLK_a, KMOD_LCTRL, Byte(1)},
        KeyCase{"Ctrl+C", SDLK_c, KMOD_RCTRL, Byte(3)},
        KeyCase{"Ctrl+Z", SDLK_z, KMOD_LCTRL, Byte(26)},
        KeyCase{"Alt+X", SDLK_x, KMOD_LALT, Scan(0x2D)},
        KeyCase{"Alt+Q", SDLK_q, KMOD_LALT, Scan(0x10)},
        KeyCase{"Alt+1", SDLK_1, KMOD_LALT, Scan(0x78)},
        KeyCase{"Alt+0", SDLK_0, KMOD_LALT, Scan(0x81)},
        // Characters come as text input; modifiers alone and Alt+Enter make no keystroke.
        KeyCase{"letter", SDLK_a, kNone, std::nullopt},
        KeyCase{"shifted letter", SDLK_a, KMOD_LSHIFT, std::nullopt},
        KeyCase{"space", SDLK_SPACE, kNone, std::nullopt},
        KeyCase{"AltGr+Q types its own character", SDLK_q, KMOD_RALT, std::nullopt},
        KeyCase{"Left Shift", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        KeyCase{"Right Ctrl", SDLK_RCTRL, KMOD_RCTRL, std::nullopt},
        KeyCase{"Left Alt", SDLK_LALT, KMOD_LALT, std::nullopt},
        KeyCase{"Caps Lock", SDLK_CAPSLOCK, KMOD_CAPS, std::nullopt},
        KeyCase{"Num Lock", SDLK_NUMLOCKCLEAR, kNum, std::nullopt},
        KeyCase{"Windows key", SDLK_LGUI, KMOD_LGUI, std::nullopt},
        KeyCase{"Alt+Enter", SDLK_RETURN, KMOD_LALT, std::nullopt},
        KeyCase{"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& param) {
      // GoogleTest accepts letters, digits and underscores in a test name, so other characters
      // become underscores: Ctrl+A turns into Ctrl_A. Names must stay unique after that, so two
      // cases may not differ in punctuation alone.
      std::string name;
      for (const char* c = param.param.name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
      return name;
    });

TEST(FullScreenToggle, IsAltWithEnter) {
  EXPECT_TRUE(host::window::IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  // Right Alt counts here, although with a letter it is AltGr and leaves the character to text
  // input.
  EXPECT_TRUE(host::window::IsFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(host::window::IsFullScreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(host::window::IsFullScreenToggle(SDLK_RETURN, KMOD_LCTRL));
  EXPECT_FALSE(host::window::IsFullScreenToggle(SDLK_f, KMOD_LALT));
}

TEST(ScreenshotKey, IsCtrlWithF5AndNoKeystroke) {
  EXPECT_TRUE(host::window::IsScreenshotKey(SDLK_F5, KMOD_LCTRL));
  // Num Lock's bit does not get in the way, while Alt held beside Ctrl does.
  EXPECT_TRUE(host::window::IsScreenshotKey(SDLK_F5, KMOD_RCTRL | KMOD_NUM));
  EXPECT_FALSE(host::window::IsScreenshotKey(SDLK_F5, KMOD_NONE));
  EXPECT_FALSE(host::window::IsScreenshotKey(SDLK_F5, KMOD_LCTRL | KMOD_LALT));
  EXPECT_FALSE(host::window::IsScreenshotKey(SDLK_F6, KMOD_LCTRL));
  EXPECT_FALSE(host::window::KeystrokeOfKey(SDLK_F5, KMOD_LCTRL).has_value());
  EXPECT_TRUE(host::window::KeystrokeOfKey(SDLK_F5, KMOD_NONE)
                  .has_value());  // plain F5 still reaches the program
}

TEST(TextAfterAltLetter, IsNotTypedTwice) {
  EXPECT_TRUE(host::window::KeySwallowsText(SDLK_x, KMOD_LALT));
  // Shift beside Alt does not stop the swallowing, but Ctrl beside Alt does, as the last check
  // shows.
  EXPECT_TRUE(host::window::KeySwallowsText(SDLK_5, KMOD_LALT | KMOD_LSHIFT));
  EXPECT_FALSE(host::window::KeySwallowsText(SDLK_x, KMOD_NONE));
  EXPECT_FALSE(host::window::KeySwallowsText(SDLK_q, KMOD_RALT));  // AltGr's characters are typed
  EXPECT_FALSE(host::window::KeySwallowsText(SDLK_x, KMOD_LALT | KMOD_LCTRL));
}

struct TextCase {
  const char* utf8;
  std::string bytes;
};

class TypedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TypedTextTest, BecomesCodePage437Bytes) {
  EXPECT_EQ(host::window::KeystrokesOfText(GetParam().utf8), GetParam().bytes) << GetParam().utf8;
}

// The expected bytes follow from the decoded character: C3 A9 is 3 * 64 + 0x29 = 0xE9, which code
// page 437 has at 0x82. The euro sign and the control characters are dropped without a substitute;
// Escape, Backspace and the like come from KeystrokeOfKey instead. Decoding goes on after a bad
// byte, so the x behind FF survives.
INSTANTIATE_TEST_SUITE_P(
    Text, TypedTextTest,
    testing::Values(TextCase{"a", "a"}, TextCase{"Z", "Z"}, TextCase{" ", " "}, TextCase{"~", "~"},
                    TextCase{"ab1", "ab1"}, TextCase{"\xC3\xA9", "\x82"},  // e acute
                    TextCase{"\xC3\x9C", "\x9A"},                          // U umlaut
                    TextCase{"\xC2\xA3", "\x9C"},                          // pound sign
                    TextCase{"\xE2\x82\xAC", ""},  // the euro sign is not in code page 437
                    TextCase{"\x7F", ""}, TextCase{"\x01", ""}, TextCase{"\xC3", ""},  // cut short
                    TextCase{"\xFFx", "x"}));  // a stray byte is skipped

}  // namespace
