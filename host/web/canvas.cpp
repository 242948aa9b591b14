// The page's canvas pixels, painted by the kit's painter: converted whole, redrawn or stepped
// by what changed.
#include "host/web/canvas.hpp"

#include <algorithm>
#include <bit>

namespace host::web {

namespace {

// A colour as a canvas pixel's four bytes, R, G, B and an opaque alpha, whatever the byte order
// of the words that hold them.
uint32_t CanvasPixel(const Colour8& colour) {
  return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{colour.r, colour.g, colour.b, 255});
}

}  // namespace

Rect Canvas::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, CanvasPixel({}));
  converted_ = false;
  if (sourceWidth_ == 0 || sourceHeight_ == 0 || width_ == 0 || height_ == 0) return {};
  const std::span<const uint8_t> shown = painter_.redraws().shown();
  kept_.assign(shown.begin(), shown.end());
  const Rect place{0, 0, width_, height_};
  painter_.Paint(kept_, sourceWidth_, sourceHeight_, true, painter_.lookup(), place, target(),
                 true);
  converted_ = true;
  return place;
}

Rect Canvas::Draw(std::span<const uint8_t> indices, int sourceWidth, int sourceHeight,
                  const std::array<Colour8, 256>& colours, bool sameIndices) {
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < colours.size(); ++i) lookup[i] = CanvasPixel(colours[i]);
  const bool resized = sourceWidth != sourceWidth_ || sourceHeight != sourceHeight_;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  if (width_ == 0 || height_ == 0) {
    painter_.Holding(indices, lookup);
    return {};
  }
  const std::span<const uint8_t> shown = painter_.redraws().shown();
  const bool same =
      sameIndices || std::equal(indices.begin(), indices.end(), shown.begin(), shown.end());
  painter_.Paint(indices, sourceWidth, sourceHeight, same && !resized, lookup,
                 {0, 0, width_, height_}, target(), !converted_ || resized);
  converted_ = true;
  return Bounds(painter_.areas());
}

}  // namespace host::web
