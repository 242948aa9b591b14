// How a message shows text that came from outside the program (a path, an option's value, a
// variable, a script's name): printable text as it is, and everything that could move the
// cursor, clear the screen, start a line, reorder the text around it or hide itself as a
// visible escape, so that no name can make a message say something else. Every message of
// halvo, halvo-capture and the page shows outside text through this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Values longer than this many bytes are cut, with their length said.
inline constexpr std::size_t kLongestShownValue = 200;
// How many bytes of a cut value are shown from its start and from its end, around "...".
inline constexpr std::size_t kShownHeadOfLongValue = 100;
inline constexpr std::size_t kShownTailOfLongValue = 40;

// `text` as a message may show it: control characters (C0, DEL, and C1 whether a raw byte of
// text that is not UTF-8 or an encoded U+0080-U+009F), bytes that are no UTF-8, the characters
// that steer the direction of the text or break lines (U+061C, U+200E, U+200F, U+2028-U+202E,
// U+2066-U+2069) and the invisible U+FEFF as \xNN (a byte) and \u{NNNN} (a character); text
// longer than kLongestShownValue bytes cut to its start, "...", its end and its length,
// "(N bytes)". Paths are shown so, as they are; values go through Quoted.
std::string Shown(std::string_view text);

// A value as the messages quote it: Shown(value) between single quotes.
std::string Quoted(std::string_view value);

}  // namespace host
