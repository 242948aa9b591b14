// Browser key names as PC keystrokes: characters as code page 437 bytes, the keys without one as
// a zero byte and their scan code, Ctrl and Alt as the PC keyboard gives them, and nothing for
// modifiers alone and the desktop's own combinations.
#include <gtest/gtest.h>

#include "host/web/keys.hpp"

namespace {

using host::web::KeystrokeOfBrowserKey;
using host::web::Modifiers;

std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

struct KeyCase {
  const char* key;
  Modifiers modifiers;
  std::optional<std::string> keystroke;
};

class BrowserKey : public testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKey, GivesThePcKeystroke) {
  EXPECT_EQ(KeystrokeOfBrowserKey(GetParam().key, GetParam().modifiers), GetParam().keystroke)
      << GetParam().key;
}

constexpr Modifiers kNone{}, kShift{true}, kControl{false, true}, kAlt{false, false, true};
constexpr Modifiers kControlAlt{false, true, true}, kMeta{false, false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserKey,
    testing::Values(
        KeyCase{"a", kNone, "a"}, KeyCase{"A", kShift, "A"}, KeyCase{" ", kNone, " "},
        KeyCase{"\xC3\xA9", kNone, "\x82"},            // é, code page 437's 0x82
        KeyCase{"\xE2\x82\xAC", kNone, std::nullopt},  // the euro sign is not in code page 437
        KeyCase{"Enter", kNone, "\r"}, KeyCase{"Enter", kControl, "\n"},
        KeyCase{"Escape", kNone, "\x1B"}, KeyCase{"Backspace", kNone, "\b"},
        KeyCase{"Tab", kNone, "\t"}, KeyCase{"Tab", kShift, Extended(0x0F)},
        KeyCase{"F1", kNone, Extended(0x3B)}, KeyCase{"F12", kAlt, Extended(0x8C)},
        KeyCase{"ArrowUp", kNone, Extended(0x48)}, KeyCase{"ArrowLeft", kControl, Extended(0x73)},
        KeyCase{"Delete", kNone, Extended(0x53)}, KeyCase{"PageDown", kShift, Extended(0x51)},
        KeyCase{"c", kControl, "\x03"}, KeyCase{"Z", kControl, "\x1A"},
        KeyCase{"x", kAlt, Extended(0x2D)}, KeyCase{"1", kAlt, Extended(0x78)},
        KeyCase{"0", kAlt, Extended(0x81)},
        KeyCase{"@", kControlAlt, "@"},  // AltGr typing its character
        KeyCase{"1", kControl, std::nullopt}, KeyCase{"a", kMeta, std::nullopt},
        KeyCase{"Shift", kShift, std::nullopt}, KeyCase{"Control", kControl, std::nullopt},
        KeyCase{"Alt", kAlt, std::nullopt}, KeyCase{"AltGraph", kNone, std::nullopt},
        KeyCase{"Meta", kMeta, std::nullopt}, KeyCase{"CapsLock", kNone, std::nullopt},
        KeyCase{"Dead", kNone, std::nullopt}, KeyCase{"Unidentified", kNone, std::nullopt},
        KeyCase{"", kNone, std::nullopt}, KeyCase{"\xC3", kNone, std::nullopt}));

}  // namespace
