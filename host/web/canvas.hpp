// The page's canvas as the program keeps it: RGBA pixels at the canvas's size in device pixels,
// converted from the picture's colour indices by the kit's painter (host/kit/picture/painter.hpp),
// the window's own rule, so that the page and the window show the machine alike. A palette step
// recolours only the pixels of the attributes whose colour moved, a redraw converts only what the
// changed indices show, and each says which box of the canvas it wrote, for the page to put.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/colour.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/painter.hpp"

namespace host::web {

class Canvas {
 public:
  // The canvas becomes `width` x `height` device pixels (the browser clears it): returns the box
  // written, all of it converted from the picture shown, or nothing before the first picture.
  Rect Resize(int width, int height);
  // Brings the pixels to `indices` (sourceWidth * sourceHeight) in `colours`: returns the box
  // written (empty when nothing changed, or while the canvas has no size). `sameIndices`: the
  // indices are known to be those of the last Draw (a step of the colours alone), which spares
  // comparing them.
  Rect Draw(std::span<const uint8_t> indices, int sourceWidth, int sourceHeight,
            const std::array<Colour8, 256>& colours, bool sameIndices = false);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows of width() pixels, each pixel's bytes R, G, B, 255 in memory order, as a canvas's
  // image data holds them.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  // The picture the pixels show: its indices (sourceWidth() * sourceHeight()) and, per
  // attribute, its colour as a pixel holds it.
  std::span<const uint8_t> shown() const { return painter_.redraws().shown(); }
  int sourceWidth() const { return sourceWidth_; }
  int sourceHeight() const { return sourceHeight_; }
  const std::array<uint32_t, 256>& lookup() const { return painter_.lookup(); }
  // Which picture of a two-colour mode's pair the pixels show whole (1 or 2; 0 none), and the
  // pair's version: the page keeps each picture of a pair and shows it again from there.
  int pairShown() const { return painter_.redraws().pairShown(); }
  uint32_t pairVersion() const { return painter_.redraws().pairVersion(); }

 private:
  Target target() { return {reinterpret_cast<uint8_t*>(pixels_.data()), width_ * 4}; }

  int width_ = 0, height_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  bool converted_ = false;  // the pixels show the painter's picture in its colours
  std::vector<uint32_t> pixels_;
  Painter painter_;
  std::vector<uint8_t> kept_;  // working space: the picture shown, across a resize
};

}  // namespace host::web
