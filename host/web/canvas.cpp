// The page's canvas pixels, converted by the kit's scaling and stepped by what changed.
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
  converted_ = keysShown_ = false;
  if (sourceWidth_ == 0 || sourceHeight_ == 0) return {};
  const std::span<const uint8_t> shown = redraws_.shown();
  kept_.assign(shown.begin(), shown.end());
  redraws_.Showing(kept_);
  return ConvertWhole();
}

Rect Canvas::ConvertWhole() {
  converted_ = keysShown_ = false;
  if (width_ == 0 || height_ == 0) return {};
  const Rect place{0, 0, width_, height_};
  if (!(map_.place == place) || map_.sourceWidth != sourceWidth_ ||
      map_.sourceHeight != sourceHeight_)
    map_ = MakeScaleMap(sourceWidth_, sourceHeight_, place);
  ScaleIndexed(redraws_.shown(), lookup_, map_, target());
  converted_ = true;
  return place;
}

Rect Canvas::Draw(std::span<const uint8_t> indices, int sourceWidth, int sourceHeight,
                  const std::array<Colour8, 256>& colours, bool sameIndices) {
  std::array<bool, 256> changed{};
  bool anyColourMoved = false;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const uint32_t colour = CanvasPixel(colours[i]);
    changed[i] = colour != lookup_[i];
    anyColourMoved = anyColourMoved || changed[i];
    lookup_[i] = colour;
  }
  const std::span<const uint8_t> shown = redraws_.shown();
  const bool pixelsChanged =
      !sameIndices && !std::equal(indices.begin(), indices.end(), shown.begin(), shown.end());
  if (!converted_ || sourceWidth != sourceWidth_ || sourceHeight != sourceHeight_ ||
      (pixelsChanged && anyColourMoved && !keysShown_)) {
    // A new picture, or new pixels in new colours with no keys to step the old ones by.
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    redraws_.Showing(indices);
    return ConvertWhole();
  }
  areas_.clear();
  if (pixelsChanged) {
    // The colours that moved stepped first over the old pixels, then only the outputs that read
    // a changed pixel converted; the keys, describing old pixels, are built again when a step of
    // colours alone needs them.
    if (anyColourMoved) keys_.Recolour(lookup_, changed, target(), areas_);
    redraws_.Draw(indices, lookup_, map_, target(), redrawn_);
    areas_.insert(areas_.end(), redrawn_.begin(), redrawn_.end());
    keysShown_ = false;
  } else if (anyColourMoved) {
    if (!keysShown_) {
      keys_.Build(shown, map_);
      keysShown_ = true;
    }
    keys_.Recolour(lookup_, changed, target(), areas_);
  }
  return Bounds(areas_);
}

}  // namespace host::web
