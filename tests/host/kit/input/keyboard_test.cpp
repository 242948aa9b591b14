// The PC keyboard table: each key's keystroke alone, with Shift, with Ctrl and with Alt, the
// modifiers held together, and the letter and digit keys along the PC keyboard's rows.
#include "host/kit/input/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using host::Key;
using host::KeyModifiers;
using host::PcKeystroke;

using Keystroke = std::optional<std::string>;

Keystroke Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }
Keystroke Byte(int value) { return std::string(1, static_cast<char>(value)); }
const Keystroke kNothing = std::nullopt;

constexpr KeyModifiers kNone{}, kShift{true, false, false}, kControl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};

// A key and its keystrokes alone, with Shift, with Ctrl and with Alt.
struct KeyRow {
  const char* name;
  Key key;
  Keystroke plain, shifted, control, alt;
};

class PcKeyTable : public testing::TestWithParam<KeyRow> {};

TEST_P(PcKeyTable, GivesTheKeystrokeUnderEachModifier) {
  const KeyRow& row = GetParam();
  EXPECT_EQ(PcKeystroke(row.key, kNone), row.plain) << row.name;
  EXPECT_EQ(PcKeystroke(row.key, kShift), row.shifted) << row.name << " with Shift";
  EXPECT_EQ(PcKeystroke(row.key, kControl), row.control) << row.name << " with Ctrl";
  EXPECT_EQ(PcKeystroke(row.key, kAlt), row.alt) << row.name << " with Alt";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyTable,
    testing::Values(
        KeyRow{"F1", Key::F1, Scan(0x3B), Scan(0x54), Scan(0x5E), Scan(0x68)},
        KeyRow{"F2", Key::F2, Scan(0x3C), Scan(0x55), Scan(0x5F), Scan(0x69)},
        KeyRow{"F3", Key::F3, Scan(0x3D), Scan(0x56), Scan(0x60), Scan(0x6A)},
        KeyRow{"F4", Key::F4, Scan(0x3E), Scan(0x57), Scan(0x61), Scan(0x6B)},
        KeyRow{"F5", Key::F5, Scan(0x3F), Scan(0x58), Scan(0x62), Scan(0x6C)},
        KeyRow{"F6", Key::F6, Scan(0x40), Scan(0x59), Scan(0x63), Scan(0x6D)},
        KeyRow{"F7", Key::F7, Scan(0x41), Scan(0x5A), Scan(0x64), Scan(0x6E)},
        KeyRow{"F8", Key::F8, Scan(0x42), Scan(0x5B), Scan(0x65), Scan(0x6F)},
        KeyRow{"F9", Key::F9, Scan(0x43), Scan(0x5C), Scan(0x66), Scan(0x70)},
        KeyRow{"F10", Key::F10, Scan(0x44), Scan(0x5D), Scan(0x67), Scan(0x71)},
        KeyRow{"F11", Key::F11, Scan(0x85), Scan(0x87), Scan(0x89), Scan(0x8B)},
        KeyRow{"F12", Key::F12, Scan(0x86), Scan(0x88), Scan(0x8A), Scan(0x8C)},
        KeyRow{"Up", Key::Up, Scan(0x48), Scan(0x48), Scan(0x8D), Scan(0x98)},
        KeyRow{"Down", Key::Down, Scan(0x50), Scan(0x50), Scan(0x91), Scan(0xA0)},
        KeyRow{"Left", Key::Left, Scan(0x4B), Scan(0x4B), Scan(0x73), Scan(0x9B)},
        KeyRow{"Right", Key::Right, Scan(0x4D), Scan(0x4D), Scan(0x74), Scan(0x9D)},
        KeyRow{"Home", Key::Home, Scan(0x47), Scan(0x47), Scan(0x77), Scan(0x97)},
        KeyRow{"End", Key::End, Scan(0x4F), Scan(0x4F), Scan(0x75), Scan(0x9F)},
        KeyRow{"PageUp", Key::PageUp, Scan(0x49), Scan(0x49), Scan(0x84), Scan(0x99)},
        KeyRow{"PageDown", Key::PageDown, Scan(0x51), Scan(0x51), Scan(0x76), Scan(0xA1)},
        KeyRow{"Insert", Key::Insert, Scan(0x52), Scan(0x52), Scan(0x92), Scan(0xA2)},
        KeyRow{"Delete", Key::Delete, Scan(0x53), Scan(0x53), Scan(0x93), Scan(0xA3)},
        // Alt+Enter is the display's own (the full-screen toggle).
        KeyRow{"Enter", Key::Enter, Byte(13), Byte(13), Byte(10), kNothing},
        KeyRow{"Escape", Key::Escape, Byte(27), Byte(27), Byte(27), Byte(27)},
        KeyRow{"Backspace", Key::Backspace, Byte(8), Byte(8), Byte(127), Byte(8)},
        KeyRow{"Tab", Key::Tab, Byte(9), Scan(0x0F), Byte(9), Byte(9)},
        // Letters and digits alone or with Shift type what the layout gives: not the table's.
        KeyRow{"A", Key::A, kNothing, kNothing, Byte(1), Scan(0x1E)},
        KeyRow{"Z", Key::Z, kNothing, kNothing, Byte(26), Scan(0x2C)},
        KeyRow{"Digit1", Key::Digit1, kNothing, kNothing, kNothing, Scan(0x78)},
        KeyRow{"Digit2", Key::Digit2, kNothing, kNothing, Scan(0x03), Scan(0x79)},
        KeyRow{"Digit0", Key::Digit0, kNothing, kNothing, kNothing, Scan(0x81)}),
    [](const testing::TestParamInfo<KeyRow>& param) { return std::string(param.param.name); });

TEST(PcKeyboard, ModifiersHeldTogetherCountAltOverCtrlOverShift) {
  EXPECT_EQ(PcKeystroke(Key::F1, {true, true, false}), Scan(0x5E));  // Ctrl over Shift
  EXPECT_EQ(PcKeystroke(Key::F1, {false, true, true}), Scan(0x68));  // Alt over Ctrl
  EXPECT_EQ(PcKeystroke(Key::Up, {true, true, true}), Scan(0x98));
  EXPECT_EQ(PcKeystroke(Key::Enter, {true, true, true}), kNothing);
  EXPECT_EQ(PcKeystroke(Key::Tab, {true, true, false}), Scan(0x0F));
  EXPECT_EQ(PcKeystroke(Key::Q, {true, false, true}), Scan(0x10));  // Shift does not matter
  EXPECT_EQ(PcKeystroke(Key::Q, {true, true, false}), Byte(17));
  // Ctrl with Alt is AltGr: the character the layout gives, not the table's.
  EXPECT_EQ(PcKeystroke(Key::Q, {false, true, true}), kNothing);
  EXPECT_EQ(PcKeystroke(Key::Digit2, {false, true, true}), kNothing);
}

// Alt with a letter gives the key's scan code, numbered along the keyboard's rows; Ctrl with a
// letter its place in the alphabet; Alt with the digit row 1..9, 0 counts on from 0x78.
TEST(PcKeyboard, LettersAndDigitsFollowTheKeyboardsRows) {
  for (const auto& [row, first] : {std::pair<std::string_view, int>{"QWERTYUIOP", 0x10},
                                   {"ASDFGHJKL", 0x1E},
                                   {"ZXCVBNM", 0x2C}})
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::optional<Key> key = host::KeyOfCharacter(static_cast<char32_t>(row[i]));
      ASSERT_TRUE(key.has_value()) << row[i];
      EXPECT_TRUE(host::IsLetterKey(*key)) << row[i];
      EXPECT_EQ(PcKeystroke(*key, kAlt), Scan(first + static_cast<int>(i))) << "Alt+" << row[i];
      EXPECT_EQ(PcKeystroke(*key, kControl), Byte(row[i] - 'A' + 1)) << "Ctrl+" << row[i];
    }
  const std::string_view digits = "1234567890";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::optional<Key> key = host::KeyOfCharacter(static_cast<char32_t>(digits[i]));
    ASSERT_TRUE(key.has_value()) << digits[i];
    EXPECT_FALSE(host::IsLetterKey(*key)) << digits[i];
    EXPECT_EQ(PcKeystroke(*key, kAlt), Scan(0x78 + static_cast<int>(i))) << "Alt+" << digits[i];
  }
}

TEST(PcKeyboard, OnlyLettersAndDigitsNameAKey) {
  EXPECT_EQ(host::KeyOfCharacter(U'a'), Key::A);
  EXPECT_EQ(host::KeyOfCharacter(U'A'), Key::A);
  EXPECT_EQ(host::KeyOfCharacter(U'z'), Key::Z);
  EXPECT_EQ(host::KeyOfCharacter(U'0'), Key::Digit0);
  EXPECT_EQ(host::KeyOfCharacter(U'9'), Key::Digit9);
  for (const char32_t other : {U'@', U'[', U'`', U'{', U'/', U':', U' ', U'\u00E9', U'\0'})
    EXPECT_FALSE(host::KeyOfCharacter(other).has_value()) << static_cast<uint32_t>(other);
}

}  // namespace
