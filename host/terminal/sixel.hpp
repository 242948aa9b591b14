// The picture in real pixels on a terminal: where it goes (the window's scaling on the terminal's
// pixels, from a cell's corner), its indices scaled to that size, and the sixel encoder that
// sends the pixels a palette step changed and nothing else. Pure logic: no terminal I/O.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/colour.hpp"
#include "host/kit/options.hpp"

namespace host::terminal {

// The terminal's text area and the size of one cell, in cells and pixels.
struct PixelGeometry {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
  int maxWidth = 0, maxHeight = 0;  // the largest image the terminal draws; 0: no limit
};

// Where a picture lies: its image starts at a cell's corner (0-based), the picture `left` and
// `top` pixels into it, `width` x `height` pixels.
struct PixelPlacement {
  int column = 0, row = 0;
  int left = 0, top = 0;
  int width = 0, height = 0;
  friend bool operator==(const PixelPlacement&, const PixelPlacement&) = default;
};

// The place of a `sourceWidth` x `sourceHeight` picture on the terminal, centred and scaled as
// the window does, kept off the last row (an image reaching it would scroll the screen) and
// within the terminal's largest image; empty when nothing fits.
PixelPlacement PlacePixels(int sourceWidth, int sourceHeight, const PixelGeometry& geometry,
                           Scaling scaling);

// `indices` (width x height) at `outWidth` x `outHeight`: each pixel the attribute most seen
// among the ones it covers, so that thin lines survive a smaller picture.
std::vector<uint8_t> ScaleIndices(std::span<const uint8_t> indices, int width, int height,
                                  int outWidth, int outHeight);

// A sixel image: `pixels` (width x height indices) `left` and `top` pixels into the image, whose
// pixels `send` marks (every one when it is empty) drawn in `colours`, the rest left as the
// terminal shows them (the background is transparent). At most `registers` colours go into one
// image; more are drawn as further images, each after `position` (the cursor's move to the
// image's corner) again.
std::string EncodeSixel(std::span<const uint8_t> pixels, int width, int height, int left, int top,
                        const std::array<Colour8, 256>& colours, std::span<const uint8_t> send,
                        int registers, std::string_view position);

// The pixels a step must send: those whose colour differs from what the terminal shows (the
// colour of `shownIndices` in `shownColours`); nothing when no pixel changed.
std::vector<uint8_t> ChangedPixels(std::span<const uint8_t> indices,
                                   const std::array<Colour8, 256>& colours,
                                   std::span<const uint8_t> shownIndices,
                                   const std::array<Colour8, 256>& shownColours, bool& any);

// A sixel colour component, 0-100 percent, from an 8-bit one.
int SixelPercent(uint8_t component);

}  // namespace host::terminal
