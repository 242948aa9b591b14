// The one rule for outside text in messages: one row per kind of character (kept, or shown as
// an escape), long values cut with their length, and the messages that show such text (a
// setting's refusal, an output's path, a script's name, the page's address) following it.
#include "host/kit/cli/quote.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/kit/cli/settings.hpp"
#include "host/kit/files/output_file.hpp"
#include "host/web/address.hpp"
#include "tools/capture/options.hpp"
#include "tools/tools_test_support.hpp"

namespace {

using host::Quoted;
using host::Shown;

struct QuoteCase {
  const char* kind;
  std::string text;
  std::string shown;
};

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class QuoteRule : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRule, ShowsEachKindOfCharacterSafely) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(Shown(c.text), c.shown) << c.kind;
  EXPECT_EQ(Quoted(c.text), "'" + c.shown + "'") << c.kind;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, QuoteRule,
    testing::Values(
        QuoteCase{"empty", "", ""},
        QuoteCase{"printable ASCII", "ega64 /tmp/a b.png ~!@#$%^&*()'\"\\", "ega64 /tmp/a b.png ~!@#$%^&*()'\"\\"},
        QuoteCase{"printable beyond ASCII", "caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80"},
        QuoteCase{"NUL", std::string("a\0b", 3), "a\\x00b"},
        QuoteCase{"ESC and a control sequence", "\x1b[2J\x1b[1;1Hok", "\\x1b[2J\\x1b[1;1Hok"},
        QuoteCase{"newline, return, tab", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        QuoteCase{"bell and backspace", "\x07\x08", "\\x07\\x08"},
        QuoteCase{"DEL", "a\x7f" "b", "a\\x7fb"},
        QuoteCase{"C1 byte CSI (not UTF-8)", "\x9b" "2J", "\\x9b2J"},
        QuoteCase{"C1 byte NEL and the last C1", "\x85\x9f", "\\x85\\x9f"},
        QuoteCase{"C1 code point CSI", "\xC2\x9B" "2J", "\\u{009b}2J"},
        QuoteCase{"C1 code points PAD and APC", "\xC2\x80\xC2\x9F", "\\u{0080}\\u{009f}"},
        QuoteCase{"first character past C1 kept", "\xC2\xA0", "\xC2\xA0"},
        QuoteCase{"a stray continuation byte", "a\xBF" "b", "a\\xbfb"},
        QuoteCase{"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
        QuoteCase{"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        QuoteCase{"a code point past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        QuoteCase{"a character cut at the end", "ok\xE2\x80", "ok\\xe2\\x80"},
        QuoteCase{"Latin-1 text", "caf\xE9", "caf\\xe9"},
        QuoteCase{"LRE U+202A", "\xE2\x80\xAA", "\\u{202a}"},
        QuoteCase{"RLE U+202B", "\xE2\x80\xAB", "\\u{202b}"},
        QuoteCase{"PDF U+202C", "\xE2\x80\xAC", "\\u{202c}"},
        QuoteCase{"LRO U+202D", "\xE2\x80\xAD", "\\u{202d}"},
        QuoteCase{"RLO U+202E", "gnp.\xE2\x80\xAEtxt", "gnp.\\u{202e}txt"},
        QuoteCase{"LRI U+2066", "\xE2\x81\xA6", "\\u{2066}"},
        QuoteCase{"RLI U+2067", "\xE2\x81\xA7", "\\u{2067}"},
        QuoteCase{"FSI U+2068", "\xE2\x81\xA8", "\\u{2068}"},
        QuoteCase{"PDI U+2069", "\xE2\x81\xA9", "\\u{2069}"},
        QuoteCase{"LRM and RLM U+200E U+200F", "\xE2\x80\x8E\xE2\x80\x8F", "\\u{200e}\\u{200f}"},
        QuoteCase{"Arabic letter mark U+061C", "\xD8\x9C", "\\u{061c}"},
        QuoteCase{"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u{2028}b\\u{2029}"},
        QuoteCase{"byte-order mark", "\xEF\xBB\xBF" "x", "\\u{feff}x"},
        QuoteCase{"neighbours of the bidi controls kept", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                  "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        QuoteCase{"200 bytes, the longest shown whole", std::string(200, 'a'), std::string(200, 'a')},
        QuoteCase{"201 bytes cut", std::string(201, 'a'), std::string(100, 'a') + "..." + std::string(40, 'a') + " (201 bytes)"},
        QuoteCase{"100000 bytes cut", std::string(100000, 'x'), std::string(100, 'x') + "..." + std::string(40, 'x') + " (100000 bytes)"},
        // The start and the end show whole characters: one that the cut would split is left out.
        QuoteCase{"a character across the start's cut", std::string(99, 'a') + "\xC3\xA9" + std::string(200, 'b'),
                  std::string(99, 'a') + "..." + std::string(40, 'b') + " (301 bytes)"},
        QuoteCase{"a character across the end's cut", std::string(200, 'a') + "\xC3\xA9" + std::string(39, 'c'),
                  std::string(100, 'a') + "..." + std::string(39, 'c') + " (241 bytes)"},
        QuoteCase{"a path keeps its file's name", "/tmp/" + std::string(300, 'n') + "/picture.png",
                  "/tmp/" + std::string(95, 'n') + "..." + std::string(28, 'n') + "/picture.png (317 bytes)"},
        // Escapes in the parts shown still apply; what was cut is never shown. (The end starts
        // after stray continuation bytes as it would after a character's.)
        QuoteCase{"controls in a long value", "\x1b" + std::string(300, '\x9b') + "\n",
                  "\\x1b" + Repeated("\\x9b", 99) + "..." + Repeated("\\x9b", 36) + "\\x0a (302 bytes)"}));
// clang-format on

// No byte of a shown text could make a terminal do anything: every byte below 0x20, DEL and
// every C1 byte are gone, whatever came in.
TEST(QuoteRule, NoControlByteSurvivesAnyByte) {
  for (int first = 0; first < 256; ++first) {
    for (const int second : {0x1b, 0x80, 0x9b, 0xc2, 0xa0, 0x61}) {
      std::string text{static_cast<char>(first), static_cast<char>(second)};
      text += "\xC2";  // and a character cut short after them
      const std::string shown = Shown(text);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << first << " " << second;
        // A C1 byte may only be the continuation of a whole character, such as U+00A0's.
        if (byte >= 0x80 && byte <= 0x9F) {
          ASSERT_GT(i, 0U) << first << " " << second;
          ASSERT_GE(static_cast<unsigned char>(shown[i - 1]), 0xC2U) << first << " " << second;
          ASSERT_NE(static_cast<unsigned char>(shown[i - 1]), 0xC2U) << first << " " << second;
        }
      }
    }
  }
}

// The refusal of a setting shows its value by the rule: the screen-clearing sequence and a fake
// line are escapes, a C1 CSI byte too, and a huge value is cut.
TEST(QuotedMessages, ASettingsRefusalShowsItsValueByTheRule) {
  host::Settings settings;
  const auto refusal = host::ReadCommandLine(host::Program::Halvo,
                                             {"--adapter",
                                              "\x9b"
                                              "2J\xE2\x80\xAE"
                                              "vga\nhalvo: ok"},
                                             {}, {}, settings);
  ASSERT_FALSE(refusal);
  EXPECT_EQ(refusal.error().substr(0, refusal.error().find(';')),
            "--adapter: unknown adapter '\\x9b2J\\u{202e}vga\\x0ahalvo: ok'");

  const auto huge = host::ReadCommandLine(host::Program::Halvo,
                                          {"--memory", std::string(100000, '9')}, {}, {}, settings);
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().find("'" + std::string(100, '9') + "..." + std::string(40, '9') +
                              " (100000 bytes)' is not a memory size"),
            std::string::npos)
      << huge.error();
  EXPECT_LT(huge.error().size(), 400U);
}

// An output's path with ESC and a newline in it: the refusal names it in escapes, on one line.
TEST(QuotedMessages, AnOutputsRefusalShowsItsPathByTheRule) {
  const std::string path =
      "/nonexistent/\x1b[2J\x1b[1;1Hhalvo-capture: wrote picture.png\x1b[8m\nx.png";
  host::OutputFile file(path);
  const host::Result<> checked = file.Check();
  ASSERT_FALSE(checked);
  const std::string& error = checked.error();
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(error.starts_with(
      "cannot write /nonexistent/\\x1b[2J\\x1b[1;1Hhalvo-capture: wrote picture.png\\x1b[8m"
      "\\x0ax.png: its folder /nonexistent does not exist"))
      << error;

  // A folder that exists, with a name that would forge a line, refused as a folder.
  const testing_support::ScratchFolder folder;
  const std::string named = folder.Path("a\nb\xE2\x80\xAE");
  ASSERT_TRUE(std::filesystem::create_directory(named));
  host::OutputFile inFolder(named);
  const host::Result<> folderChecked = inFolder.Check();
  ASSERT_FALSE(folderChecked);
  EXPECT_NE(folderChecked.error().find("a\\x0ab\\u{202e}: it is a folder"), std::string::npos)
      << folderChecked.error();
}

// A script's errors name the script by the rule.
TEST(QuotedMessages, AScriptsErrorsShowItsNameByTheRule) {
  std::vector<host::ScriptedEvent> events;
  const auto error = tools::ParseEventScript("0 jump\n", "ev\x1b[2Jents\n.txt", events);
  ASSERT_FALSE(error);
  EXPECT_TRUE(error.error().starts_with("ev\\x1b[2Jents\\x0a.txt:1: expected")) << error.error();

  const auto missing = tools::ReadEventScript(
      "/nonexistent/\x9b"
      "2J",
      events);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "--input: cannot read /nonexistent/\\x9b2J: no such file or folder");
}

// The page shows what the address reader says, so its refusals follow the same rule: a right-to-
// left override or a control sent as %XX is an escape on the page.
TEST(QuotedMessages, ThePagesRefusalShowsTheAddressByTheRule) {
  screen::MachineConfig machine;
  const auto unknown = host::web::ReadAddressSettings("?x%E2%80%AEy%0A=1", machine);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().starts_with("unknown setting 'x\\u{202e}y\\x0a' in the address"))
      << unknown.error();
  const auto bad = host::web::ReadAddressSettings("?adapter=%C2%9B2J%9B", machine);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("adapter: unknown adapter '\\u{009b}2J\\x9b'"))
      << bad.error();
}

}  // namespace
