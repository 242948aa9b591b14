// The window's icon: the program's own picture, cut out and scaled at build time by halvo-icon
// from what halvo-capture rendered. Its source is generated into the build folder (by
// cmake/embed.cmake), for the halvo executable only.
#pragma once

#include <cstdint>
#include <span>

namespace host {

inline constexpr int kWindowIconSize = 64;
// kWindowIconSize x kWindowIconSize pixels of RGBA, row by row (the build checks the count).
extern const std::span<const uint8_t> kWindowIconPixels;

}  // namespace host
