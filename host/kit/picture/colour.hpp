// The one conversion of the machine's 6-bit DAC colours into the 8-bit ones every frontend and
// image file shows: each component through screen::EightBit, so that a screenshot, a capture and
// the window or terminal hold the same colours.
#pragma once

#include <cstdint>

#include "screen/host.hpp"

namespace host {

// 8-bit colour components of a display colour.
struct Colour8 {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour8&, const Colour8&) = default;
};

constexpr Colour8 EightBitColour(screen::Rgb colour) {
  return {screen::EightBit(colour.r), screen::EightBit(colour.g), screen::EightBit(colour.b)};
}

}  // namespace host
