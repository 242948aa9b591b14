// The machine's character set (code page 437) as Unicode. Its text goes out as UTF-8 (the
// terminal's cells, the traces, the text screen's lines), so the UTF-8 encoder comes with it.
#pragma once

#include <cstdint>
#include <optional>

#include "host/kit/input/utf8.hpp"

namespace host {

// The character a code page 437 byte shows on the screen: control bytes as the symbols the
// character generator has there, 0 as a space (a blank cell).
char32_t Cp437Glyph(uint8_t byte);
// The byte as text: bytes below 128 as themselves, the upper half as code page 437 shows it.
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte that shows `character`, if any (printable ASCII maps to itself).
std::optional<uint8_t> UnicodeToCp437(char32_t character);

}  // namespace host
