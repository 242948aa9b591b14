// The console fonts, decompressed at build time and compiled into the page's program, so the page
// fetches nothing but itself.
#pragma once

#include <cstdint>
#include <span>

namespace host::web {

// The PSF image of the console font with cells `height` rows high (8, 14 or 16; else empty).
std::span<const uint8_t> EmbeddedFont(int height);

}  // namespace host::web
