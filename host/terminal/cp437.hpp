// The machine's character set (code page 437) as Unicode, and the UTF-8 the terminal speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host::terminal {

// The character a code page 437 byte shows; 0 shows as a space (a blank cell).
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte that shows `character`, if any (printable ASCII maps to itself).
std::optional<uint8_t> UnicodeToCp437(char32_t character);
// Appends `character` to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace host::terminal
