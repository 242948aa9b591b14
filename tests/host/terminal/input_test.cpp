// The terminal's bytes as PC keystrokes and mouse reports, whole or split across reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/input.hpp"

namespace host::terminal {
namespace {

using Kind = DecodedInput::Kind;

// The mouse part stays value-initialised, so a key event is told by its kind and its bytes alone.
DecodedInput Key(std::string bytes) { return {Kind::Key, std::move(bytes), {}}; }
// A key with no character is two bytes, a zero and then its scan code: F11, code 133, is 0x00
// 0x85. The braces build the string from single chars, because a literal starting with a zero byte
// would be taken as empty. They also refuse an int without the cast.
DecodedInput Scan(int code) { return Key(std::string{'\0', static_cast<char>(code)}); }
// Column and row are the numbers of the report itself, not shifted to start at zero:
// "\x1b[<35;10;5M" is code 35, column 10, row 5.
DecodedInput Mouse(int code, int column, int row, bool release) {
  return {Kind::Mouse, {}, {code, column, row, release}};
}

// Expire is never called here, so bytes the decoder still holds as an unfinished sequence are
// missing from the result.
std::vector<DecodedInput> DecodeWhole(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed(bytes, 0, out);
  return out;
}

// An empty `expected` says that the bytes are swallowed without giving any event, not that they
// are still waiting.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<DecodedInput> expected;
};

// Both table tests run over these rows, and neither lets the escape timeout pass. A new row must
// therefore decode to its end without it: one ending in a lone Escape would give no key for that
// Escape. The static is built on the first call and the reference stays good afterwards.
const std::vector<Case>& Cases() {
  // A hex escape takes in every hex digit after it, so alt-1 splits its literal to keep the digit
  // 1 out of "\x1b". The older mouse form adds 32 to each number: column 3 travels as byte 35 and
  // comes out as 3.
  static const std::vector<Case> cases = {
      {"printable", "aZ~ ", {Key("a"), Key("Z"), Key("~"), Key(" ")}},
      {"enter", "\r", {Key("\r")}},
      {"backspace as delete", "\x7f", {Key("\b")}},
      {"backspace as control-h", "\b", {Key("\b")}},
      {"tab", "\t", {Key("\t")}},
      {"ctrl-c", "\x03", {{Kind::Interrupt, {}, {}}}},
      {"up", "\x1b[A", {Scan(72)}},
      {"down", "\x1b[B", {Scan(80)}},
      {"right", "\x1b[C", {Scan(77)}},
      {"left", "\x1b[D", {Scan(75)}},
      {"up in application mode", "\x1bOA", {Scan(72)}},
      {"ctrl-right keeps the key", "\x1b[1;5C", {Scan(77)}},
      {"home", "\x1b[H", {Scan(71)}},
      {"home with tilde", "\x1b[1~", {Scan(71)}},
      {"end", "\x1b[F", {Scan(79)}},
      {"end with tilde", "\x1b[4~", {Scan(79)}},
      {"insert", "\x1b[2~", {Scan(82)}},
      {"delete", "\x1b[3~", {Scan(83)}},
      {"page up", "\x1b[5~", {Scan(73)}},
      {"page down", "\x1b[6~", {Scan(81)}},
      {"f1", "\x1bOP", {Scan(59)}},
      {"f4", "\x1bOS", {Scan(62)}},
      {"ctrl-f4 keeps the key, though it looks like a registers answer", "\x1b[1;5S", {Scan(62)}},
      {"f1 on the linux console", "\x1b[[A", {Scan(59)}},
      {"f5", "\x1b[15~", {Scan(63)}},
      {"shift-f5 keeps the key", "\x1b[15;2~", {Scan(63)}},
      {"f10", "\x1b[21~", {Scan(68)}},
      {"f11", "\x1b[23~", {Scan(133)}},
      {"f12", "\x1b[24~", {Scan(134)}},
      {"alt-x", "\x1bx", {Scan(45)}},
      {"alt-1",
       "\x1b"
       "1",
       {Scan(120)}},
      {"alt-enter is no key", "\x1b\r", {}},
      {"utf-8 letter in code page 437", "\xc3\xa9", {Key("\x82")}},
      {"utf-8 box drawing", "\xe2\x95\x94", {Key("\xc9")}},
      {"utf-8 without a code page 437 glyph", "\xe2\x82\xac", {}},
      {"focus report means no key", "\x1b[I", {}},
      {"mouse motion", "\x1b[<35;10;5M", {Mouse(35, 10, 5, false)}},
      {"mouse press", "\x1b[<0;133;50M", {Mouse(0, 133, 50, false)}},
      {"mouse release", "\x1b[<2;7;8m", {Mouse(2, 7, 8, true)}},
      {"older mouse form",
       std::string("\x1b[M") + char(32 + 0) + char(32 + 3) + char(32 + 4),
       {Mouse(0, 3, 4, false)}},
      {"keys around a sequence", "a\x1b[Bb", {Key("a"), Scan(80), Key("b")}},
      {"escape before a sequence", "\x1b\x1b[A", {Key("\x1b"), Scan(72)}},
      {"ctrl-z suspends", "\x1a", {{Kind::Suspend, {}, {}}}},
      // Numbers past every key and cell saturate: no overflow, and no wrap onto a real key
      // (2^32 + 3 wrapped is Delete's 3).
      {"parameter past the largest int", "\x1b[2147483648~", {}},
      {"parameter wrapping onto delete", "\x1b[4294967299~", {}},
      {"twenty digits", "\x1b[99999999999999999999~", {}},
      {"leading zeros keep the key", "\x1b[0000000003~", {Scan(83)}},
      {"huge parameter before a modifier", "\x1b[4294967299;5~", {}},
      {"mouse column saturates", "\x1b[<35;4294967296;5M", {Mouse(35, 65535, 5, false)}},
      {"mouse row saturates", "\x1b[<0;10;99999999999m", {Mouse(0, 10, 65535, true)}},
      {"mouse code saturates", "\x1b[<2147483648;1;1M", {Mouse(65535, 1, 1, false)}},
      // A report with a field left empty is no report: its bytes are keys, none a press.
      {"mouse report without its button",
       "\x1b[<;5;5M",
       {Key("\x1b"), Key("["), Key("<"), Key(";"), Key("5"), Key(";"), Key("5"), Key("M")}},
      {"mouse report without its column",
       "\x1b[<0;;5M",
       {Key("\x1b"), Key("["), Key("<"), Key("0"), Key(";"), Key(";"), Key("5"), Key("M")}},
      {"mouse report with a fourth field",
       "\x1b[<0;5;5;5M",
       {Key("\x1b"), Key("["), Key("<"), Key("0"), Key(";"), Key("5"), Key(";"), Key("5"), Key(";"),
        Key("5"), Key("M")}},
      {"mouse report without its row",
       "\x1b[<0;5;m",
       {Key("\x1b"), Key("["), Key("<"), Key("0"), Key(";"), Key("5"), Key(";"), Key("m")}},
      // The terminal's answers to the start-up queries may come after detection stopped
      // waiting (a slow link, a terminal still starting): none is a key.
      {"device attributes answer", "\x1b[?62;4;22c", {}},
      {"secondary device attributes answer", "\x1b[>41;380;0c", {}},
      {"sixel registers answer, not F4", "\x1b[?1;0;256S", {}},
      {"largest sixel image answer", "\x1b[?2;0;1000;1000S", {}},
      {"window size answer", "\x1b[4;480;640t", {}},
      {"kitty graphics answer", "\x1b_Gi=31;OK\x1b\\", {}},
      {"key after a kitty graphics answer", "\x1b_Gi=31;EINVAL:bad\x1b\\x", {Key("x")}},
      {"osc answer ended by bel", "\x1b]11;rgb:0000/0000/0000\a", {}},
      {"dcs answer", "\x1bP1$r0m\x1b\\", {}},
  };
  return cases;
}

// Each row gets a decoder of its own, so bytes held after one row cannot change the next.
TEST(TerminalInput, DecodesEachSequence) {
  for (const Case& c : Cases()) EXPECT_EQ(DecodeWhole(c.bytes), c.expected) << c.name;
}

// Both pieces are never empty: "\x1b[A" is cut after byte 1 and after byte 2, and a row of one
// byte is not run at all.
TEST(TerminalInput, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Case& c : Cases()) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      InputDecoder decoder;
      std::vector<DecodedInput> out;
      decoder.Feed(c.bytes.substr(0, split), 0, out);
      decoder.Expire(kEscapeTimeout / 2, out);  // a gap shorter than the timeout changes nothing
      // The second piece arrives at the same half timeout. Had Expire been called at the full
      // timeout, the held bytes would have come out as keys and the rest would have been read on
      // its own.
      decoder.Feed(c.bytes.substr(split), kEscapeTimeout / 2, out);
      EXPECT_EQ(out, c.expected) << c.name << " split at " << split;
    }
  }
}

// An Escape may be the start of a sequence, so it is held until its time runs out instead of being
// given at once.
TEST(TerminalInput, LoneEscapeArrivesAfterTheTimeout) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed("\x1b", 1.0, out);
  EXPECT_TRUE(out.empty());
  // The check must stop the test here, since the next line dereferences the optional.
  ASSERT_TRUE(decoder.Deadline().has_value());
  // The deadline is a point on the caller's clock, the time passed to Feed plus the timeout, not a
  // time left to wait.
  EXPECT_DOUBLE_EQ(*decoder.Deadline(), 1.0 + kEscapeTimeout);
  decoder.Expire(1.0 + kEscapeTimeout / 2, out);
  EXPECT_TRUE(out.empty());
  // The limit is inclusive: at exactly the deadline the Escape is released.
  decoder.Expire(1.0 + kEscapeTimeout, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("\x1b")}));
  EXPECT_FALSE(decoder.Deadline().has_value());
  // What comes after the expired Escape is a key of its own.
  decoder.Feed("[A", 2.0, out);
  // Feed and Expire append to `out` and never clear it, so the first Escape is still in the list.
  // "[A" gives two keys and not Up, because its Escape has already gone out.
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("\x1b"), Key("["), Key("A")}));
}

// An unfinished sequence is not dropped at the timeout: its bytes come out one key each, in the
// order typed.
TEST(TerminalInput, SequenceCutShortBecomesEscapeAndItsBytes) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed("\x1b[", 0, out);
  EXPECT_TRUE(out.empty());
  decoder.Expire(kEscapeTimeout, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("\x1b"), Key("[")}));
}

TEST(TerminalInput, StringNeverEndedBecomesEscapeAndItsBytes) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  // Letters do not finish a string as they finish "\x1b[A". It runs until its terminator, such as
  // BEL or Escape and a backslash, so G leaves it open.
  decoder.Feed("\x1b_G", 0, out);
  EXPECT_TRUE(out.empty());
  decoder.Expire(kEscapeTimeout, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("\x1b"), Key("_"), Key("G")}));
  // An Escape inside that does not end it ends the string's claim too.
  EXPECT_EQ(DecodeWhole("\x1bPq\x1bx").front(), Key("\x1b"));
}

// A string longer than any report (an Escape and '_' typed, then a long paste) is not one: the
// keys after it come at once, not when the Escape's wait ends.
TEST(TerminalInput, AStringLongerThanAnyReportHoldsNothingBack) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed("\x1b_G" + std::string(4096, 'x') + "q", 0, out);
  // Escape, '_' and 'G' are three keys, the x's 4096 and the q one more, 4100 in all. Stopping on
  // a wrong count also protects front() and back() from an empty list.
  ASSERT_EQ(out.size(), 4U + 4096U);
  EXPECT_EQ(out.front(), Key("\x1b"));
  EXPECT_EQ(out.back(), Key("q"));
  // Having no deadline shows that nothing is held any more.
  EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(TerminalInput, DeadlineFollowsTheLatestIncompleteSequence) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed("a\x1b", 5.0, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("a")}));
  decoder.Feed("[", 5.05, out);  // still waiting for the rest: the first byte's time holds
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_DOUBLE_EQ(*decoder.Deadline(), 5.0 + kEscapeTimeout);
  // B completes the sequence begun at 5.0 as Down, and x follows as a plain key. The new Escape
  // then starts a wait of its own from 5.2.
  decoder.Feed("Bx\x1b", 5.2, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Key("a"), Scan(80), Key("x")}));
  EXPECT_DOUBLE_EQ(*decoder.Deadline(), 5.2 + kEscapeTimeout);
}

// The report has two fields of three and ends in x, neither M nor m. Only the leading Escape key
// and the absence of any mouse event are pinned down, not how the remaining bytes come out.
TEST(TerminalInput, OverlongOrBrokenMouseReportIsNotTakenAsMouse) {
  const std::vector<DecodedInput> out = DecodeWhole("\x1b[<1;2x");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), Key("\x1b"));
  for (const DecodedInput& input : out) EXPECT_NE(input.kind, Kind::Mouse);
}

}  // namespace
}  // namespace host::terminal
