// UTF-8, the text the terminals, the browser, the window's text input and the font tables speak:
// one decoder that reads a character at a time from bytes that may still be arriving, and the
// encoder for what the hosts write out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// What the bytes at the front of a buffer hold.
struct Utf8Character {
  enum class Status : uint8_t {
    Complete,    // one whole character, `codePoint`
    Incomplete,  // the start of a character whose last bytes have not come (yet)
    Invalid,     // bytes that start no character: skip them and read on
  };
  Status status = Status::Incomplete;
  char32_t codePoint = 0;  // Complete only
  // Bytes covered: the character (Complete), the start of it (Incomplete: all of the input), or
  // the bytes to skip, at least one (Invalid).
  std::size_t length = 0;
};

// The character at the front of `bytes`. Only well-formed UTF-8 is a character: overlong forms,
// surrogates and code points past U+10FFFF are invalid, each ill-formed run skipped as one (its
// lead and the continuation bytes that fitted). Empty input is Incomplete with length 0.
Utf8Character DecodeUtf8(std::string_view bytes);

// Appends `character` to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace host
