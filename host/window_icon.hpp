// The window's icon: the program's own picture, cut out and scaled at build time by halvo-icon
// from what halvo-capture rendered. Its source is generated into the build folder, for the
// halvo executable only.
#pragma once

#include <array>
#include <cstdint>

namespace host {

inline constexpr int kWindowIconSize = 64;
extern const std::array<uint8_t, kWindowIconSize * kWindowIconSize * 4> kWindowIconPixels;

}  // namespace host
