// The one decision of which conversion a draw needs, for the window and the page alike.
#include "host/kit/picture/painter.hpp"

#include <algorithm>

namespace host {

namespace {

// Whether a pixel of `indices` shows an attribute that `changed` marks.
bool AnyShown(std::span<const uint8_t> indices, const std::array<bool, 256>& changed) {
  std::array<bool, 256> shown{};
  for (const uint8_t index : indices) shown[index] = true;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] && changed[i]) return true;
  return false;
}

}  // namespace

bool Painter::Fit(int width, int height, const Rect& place) {
  if (map_.place == place && map_.sourceWidth == width && map_.sourceHeight == height) return false;
  map_ = MakeScaleMap(width, height, place);
  keysShown_ = false;
  return true;
}

void Painter::Holding(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup) {
  redraws_.Showing(indices);
  lookup_ = lookup;
  keysShown_ = false;
  areas_.clear();
}

Painter::Painted Painter::Paint(std::span<const uint8_t> indices, int width, int height,
                                bool sameIndices, const std::array<uint32_t, 256>& lookup,
                                const Rect& place, const Target& target, bool whole) {
  std::array<bool, 256> changed{};
  bool anyColourMoved = false;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    changed[i] = lookup[i] != lookup_[i];
    anyColourMoved = anyColourMoved || changed[i];
  }
  lookup_ = lookup;
  if (Fit(width, height, place)) whole = true;
  const bool pixelsChanged = !sameIndices;
  areas_.clear();
  if (whole || (pixelsChanged &&
                (redraws_.shown().size() != indices.size() || (anyColourMoved && !keysShown_)))) {
    // A new place, or new pixels in new colours with no keys to step the old ones by. Keys of the
    // same pixels at the same place still describe them.
    ScaleIndexed(indices, lookup_, map_, target);
    redraws_.Showing(indices);
    if (pixelsChanged) keysShown_ = false;
    areas_.push_back(place);
    return Painted::Whole;
  }
  if (pixelsChanged) {
    // New pixels over the picture shown: the colours that moved stepped first over the old
    // pixels, then only the outputs that read a changed pixel converted. The keys now describe
    // old pixels; they are built again at the next step of colours alone.
    if (anyColourMoved) keys_.Recolour(lookup_, changed, target, areas_);
    redraws_.Draw(indices, lookup_, map_, target, redrawn_);
    areas_.insert(areas_.end(), redrawn_.begin(), redrawn_.end());
    keysShown_ = false;
    return Painted::Redrawn;
  }
  // Only colours changed: of attributes no pixel shows, nothing to write (and keys a redraw left
  // stale are built only once a step needs them); else only the pixels whose colour involves an
  // attribute that moved.
  if (!keysShown_ && !AnyShown(indices, changed)) return Painted::Nothing;
  if (!keysShown_) {
    keys_.Build(indices, map_);
    keysShown_ = true;
  }
  keys_.Recolour(lookup_, changed, target, areas_);
  return Painted::Recoloured;
}

}  // namespace host
