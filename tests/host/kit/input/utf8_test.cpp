// The UTF-8 decoder: whole characters, characters whose last bytes have not come, and bytes that
// start none (overlong forms, surrogates, code points past U+10FFFF, stray bytes); the encoder's
// output decodes back.
#include "host/kit/input/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::DecodeUtf8;
using Status = host::Utf8Character::Status;

struct DecodeCase {
  const char* name;
  std::string bytes;
  Status status;
  char32_t codePoint;  // Complete only
  std::size_t length;
};

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, ReadsTheCharacterAtTheFront) {
  const DecodeCase& c = GetParam();
  const host::Utf8Character character = DecodeUtf8(c.bytes);
  EXPECT_EQ(character.status, c.status) << c.name;
  EXPECT_EQ(character.length, c.length) << c.name;
  if (c.status == Status::Complete) {
    EXPECT_EQ(character.codePoint, c.codePoint) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8DecodeTest,
    testing::Values(
        DecodeCase{"ascii", "Ax", Status::Complete, U'A', 1},
        DecodeCase{"nul", std::string(1, '\0'), Status::Complete, 0, 1},
        DecodeCase{"two bytes", "\xC3\xA9x", Status::Complete, 0xE9, 2},
        DecodeCase{"three bytes", "\xE2\x95\x94", Status::Complete, 0x2554, 3},
        DecodeCase{"four bytes", "\xF0\x9F\x98\x80", Status::Complete, 0x1F600, 4},
        DecodeCase{"last before the surrogates", "\xED\x9F\xBF", Status::Complete, 0xD7FF, 3},
        DecodeCase{"first after the surrogates", "\xEE\x80\x80", Status::Complete, 0xE000, 3},
        DecodeCase{"largest code point", "\xF4\x8F\xBF\xBF", Status::Complete, 0x10FFFF, 4},
        DecodeCase{"nothing yet", "", Status::Incomplete, 0, 0},
        DecodeCase{"two bytes cut", "\xC3", Status::Incomplete, 0, 1},
        DecodeCase{"three bytes cut", "\xE2\x95", Status::Incomplete, 0, 2},
        DecodeCase{"four bytes cut", "\xF0\x9F\x98", Status::Incomplete, 0, 3},
        DecodeCase{"cut after a checked second byte", "\xE0\xA0", Status::Incomplete, 0, 2},
        DecodeCase{"continuation byte", "\x80x", Status::Invalid, 0, 1},
        DecodeCase{"byte no character uses", "\xFF", Status::Invalid, 0, 1},
        DecodeCase{"overlong two bytes", "\xC1\x81", Status::Invalid, 0, 1},
        DecodeCase{"overlong three bytes", "\xE0\x81\x81", Status::Invalid, 0, 1},
        DecodeCase{"overlong four bytes", "\xF0\x80\x81\x81", Status::Invalid, 0, 1},
        DecodeCase{"surrogate", "\xED\xA0\x80", Status::Invalid, 0, 1},
        DecodeCase{"past the largest code point", "\xF4\x90\x80\x80", Status::Invalid, 0, 1},
        DecodeCase{"lead past the largest code point", "\xF5\x80\x80\x80", Status::Invalid, 0, 1},
        // A broken run is skipped up to the byte that breaks it, which is read on its own.
        DecodeCase{"two bytes broken", "\xC3x", Status::Invalid, 0, 1},
        DecodeCase{"three bytes broken", "\xE2\x95x", Status::Invalid, 0, 2},
        DecodeCase{"four bytes broken by a lead", "\xF0\x9F\x98\xC3\xA9", Status::Invalid, 0, 3}),
    [](const testing::TestParamInfo<DecodeCase>& param) {
      std::string name;
      for (const char* c = param.param.name; *c != '\0'; ++c) name += *c == ' ' ? '_' : *c;
      return name;
    });

// Across every length boundary: what AppendUtf8 writes decodes back whole, and each of its
// shorter beginnings waits for the rest.
TEST(Utf8, EncodedCharactersDecodeBackAndTheirBeginningsWait) {
  for (const char32_t codePoint :
       {U'\0', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xD7FF},
        char32_t{0xE000}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    const auto hex = static_cast<uint32_t>(codePoint);
    std::string bytes;
    host::AppendUtf8(bytes, codePoint);
    const host::Utf8Character whole = DecodeUtf8(bytes);
    EXPECT_EQ(whole.status, Status::Complete) << std::hex << hex;
    EXPECT_EQ(whole.codePoint, codePoint) << std::hex << hex;
    EXPECT_EQ(whole.length, bytes.size()) << std::hex << hex;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
      EXPECT_EQ(DecodeUtf8(bytes.substr(0, cut)).status, Status::Incomplete) << std::hex << hex;
  }
}

// Read on from each result's length, a text with broken bytes gives its characters and skips
// the rest: the way the frontends read typed text.
TEST(Utf8, ReadingOnFromEachLengthSkipsOnlyTheBrokenBytes) {
  std::string_view text = "a\xC3\xA9\x80\xE2\x95z\xF0\x9F\x98\x80\xE2";
  std::u32string characters;
  int invalid = 0;
  while (!text.empty()) {
    const host::Utf8Character character = DecodeUtf8(text);
    ASSERT_GT(character.length, 0U);
    if (character.status == Status::Complete) characters += character.codePoint;
    if (character.status == Status::Invalid) ++invalid;
    if (character.status == Status::Incomplete) {
      EXPECT_EQ(character.length, text.size());
    }
    text.remove_prefix(character.length);
  }
  EXPECT_EQ(characters, (std::u32string{U'a', 0xE9, U'z', 0x1F600}));
  EXPECT_EQ(invalid, 2);  // the stray continuation byte, and the three-byte run broken by 'z'
}

}  // namespace
