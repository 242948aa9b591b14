// The one rule for showing outside text in messages: a walk over the text a UTF-8 character at
// a time, each character kept or escaped by what it would do on a terminal or a page.
#include "host/kit/cli/quote.hpp"

#include <array>

#include "host/kit/input/utf8.hpp"

namespace host {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";

// A range of code points shown as escapes.
struct Range {
  char32_t first, last;
};

// Every character a message must not pass on as it is: the C0 controls, DEL and the C1
// controls (which a terminal obeys: U+009B starts a control sequence as ESC [ does), the
// characters that set the direction of the text after them (Unicode's Bidi_Control), and the
// line and paragraph separators that some displays start a new line at.
constexpr std::array<Range, 7> kEscaped{{
    {0x0000, 0x001F},
    {0x007F, 0x009F},
    {0x061C, 0x061C},
    {0x200E, 0x200F},
    {0x2028, 0x202E},
    {0x2066, 0x2069},
    {0xFEFF, 0xFEFF},  // the byte-order mark, a character of no width that hides where it is
}};

bool Escaped(char32_t character) {
  for (const Range& range : kEscaped)
    if (character >= range.first && character <= range.last) return true;
  return false;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// \u{NNNN}: at least four hex digits, as the code point is usually written.
void AppendCharacterEscape(std::string& out, char32_t character) {
  std::string digits;
  for (auto rest = static_cast<uint32_t>(character); rest != 0 || digits.size() < 4; rest >>= 4)
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  out += "\\u{" + digits + "}";
}

// The length of the longest run of whole characters at the front of `text` within `limit`
// bytes (a byte that starts no character counts as one).
std::size_t WholeCharactersWithin(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Character next = DecodeUtf8(text.substr(at));
    const std::size_t length = next.length > 0 ? next.length : 1;
    if (at + length > limit) break;
    at += length;
  }
  return at;
}

// Where the last `limit` bytes of `text` start, moved on past continuation bytes so that the
// part shown starts with a whole character.
std::size_t TailStart(std::string_view text, std::size_t limit) {
  std::size_t start = text.size() - limit;
  for (int skipped = 0; skipped < 3 && start < text.size() &&
                        (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
       ++skipped)
    ++start;
  return start;
}

// Appends `text` to `out` by the rule, character by character.
void AppendShown(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const Utf8Character next = DecodeUtf8(rest);
    if (next.status != Utf8Character::Status::Complete) {
      // No character: each byte of the ill-formed run (or of a character cut short at the end)
      // is shown as itself.
      const std::size_t bytes = next.length > 0 ? next.length : rest.size();
      for (const char byte : rest.substr(0, bytes))
        AppendByteEscape(out, static_cast<unsigned char>(byte));
      at += bytes;
      continue;
    }
    if (!Escaped(next.codePoint)) {
      out.append(rest.substr(0, next.length));
    } else if (next.codePoint < 0x80) {
      AppendByteEscape(out, static_cast<unsigned char>(next.codePoint));
    } else {
      AppendCharacterEscape(out, next.codePoint);
    }
    at += next.length;
  }
}

}  // namespace

std::string Shown(std::string_view text) {
  std::string out;
  if (text.size() <= kLongestShownValue) {
    AppendShown(out, text);
    return out;
  }
  // The start and the end (where a path has its file's name) stay; the middle is cut.
  AppendShown(out, text.substr(0, WholeCharactersWithin(text, kShownHeadOfLongValue)));
  out += "...";
  AppendShown(out, text.substr(TailStart(text, kShownTailOfLongValue)));
  out += " (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Quoted(std::string_view value) { return "'" + Shown(value) + "'"; }

}  // namespace host
