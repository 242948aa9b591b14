// The text a run leaves behind: what the machine's text screen held at the end, as the lines a
// program leaves on the screen when it returns to the system. Every interactive frontend prints
// it once its own picture has gone.
#pragma once

#include <cstdint>
#include <string>

#include "host/kit/picture/display_copy.hpp"

namespace host {

// Whether a text cell holding `character` shows nothing but its background: a space, a zero byte
// or 0xFF.
constexpr bool IsBlankCell(uint8_t character) {
  return character == ' ' || character == 0 || character == 0xFF;
}

// The text screen of a text-mode picture as UTF-8 lines (code page 437), blank cells at the ends
// of lines and the rows after the last non-blank one dropped. Empty for graphics modes and blank
// screens.
std::string TextScreenLines(const DisplayCopy& picture);

}  // namespace host
