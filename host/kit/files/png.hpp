// PNG output of pictures: indexed, in the smallest bit depth their palette needs, or 8-bit RGB
// where more colours show, with the pixel aspect they are to be shown at. The one PNG writer of
// the capture tool, the window's screenshots and the terminal's kitty images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "host/kit/picture/colour.hpp"
#include "host/kit/picture/picture.hpp"
#include "host/kit/result.hpp"

namespace host {

// An image as a PNG file holds it.
struct PngImage {
  int width = 0, height = 0;
  // width * height palette indices row by row, or, with an empty palette, width * height red,
  // green and blue bytes.
  std::span<const uint8_t> pixels;
  std::span<const Colour8> palette;  // at most 256 entries; empty: RGB
  // The pixel aspect as the pHYs chunk states it: pixels per unit along x and along y.
  uint32_t pixelsPerUnitX = 1, pixelsPerUnitY = 1;
};

// Writes `image` to `file`; an error says why it could not.
Result<> WritePngImage(const PngImage& image, std::FILE* file);

// Writes `picture` as an indexed PNG with its palette (each 6-bit component through
// screen::EightBit) and a pHYs chunk to `file`.
Result<> WritePng(const Picture& picture, std::FILE* file);

}  // namespace host
