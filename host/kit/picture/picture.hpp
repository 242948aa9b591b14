// Pictures of the emulated display as indexed images (attributes and the palette behind them)
// for the picture files, and their enlargement to square pixels at 4:3.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/font.hpp"
#include "screen/host.hpp"

namespace host {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;       // palette indices (attributes), row by row
  std::vector<screen::Rgb> palette;  // the colour of each index, 0-63 per component
  // The pixel aspect as PNG states it: pixels per unit along x and along y.
  uint32_t pixelsPerUnitX = 1, pixelsPerUnitY = 1;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Pixels per unit along x and y that make a `width` x `height` picture show 4:3.
void DisplayAspect(int width, int height, uint32_t& perUnitX, uint32_t& perUnitY);

// `width` x `height` `indices` as a picture showing 4:3, its palette the first of `colours`:
// as many as the highest index needs, and at least `leastColours`.
Picture IndexedPicture(int width, int height, std::vector<uint8_t> indices,
                       std::span<const screen::Rgb> colours, int leastColours = 1);

// What `display` shows as a still (the composer's picture with blinking text in its visible
// phase and no cursor): a graphics screen as its attributes and palette, at least as many as
// the mode shows, with the characters on it drawn over in their attribute; a text screen drawn
// with the console font in its 16 text colours.
Picture PictureOfDisplay(const screen::Display& display, const ConsoleFonts& fonts);

// `picture` `scale` times as wide, and as tall as 4:3 needs, with square pixels.
Picture ScaledForDisplay(const Picture& picture, int scale);

// How often EvenlyScaled repeats each row: `scale` times what 4:3 asks of a pixel of a
// `width` x `height` picture, to the nearest whole number (at least 1).
int RowRepeats(int width, int height, int scale);

// `picture` `scale` times as wide and each row RowRepeats times as tall, so that every pixel
// is the same block (640x200 at 1 is 640x400, 640x350 at 2 is 1280x1050); the aspect it states
// is what 4:3 still asks of those blocks.
Picture EvenlyScaled(const Picture& picture, int scale);

}  // namespace host
