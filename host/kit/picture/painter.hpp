// Which conversion a draw needs, decided once for the window and the page: the whole picture when
// its place changed or the caller asks for it, or when new pixels come in new colours with no keys
// to step the old ones by; only what the changed pixels show when pixels changed; only the pixels
// of the attributes whose colour moved when colours alone did. The painter keeps the scale map,
// the colour keys and the redraws, and knows when the keys describe the picture shown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/colour_keys.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/redraws.hpp"
#include "host/kit/picture/scale.hpp"

namespace host {

class Painter {
 public:
  // What a Paint wrote.
  enum class Painted {
    Nothing,     // no pixel (no attribute that moved shows)
    Whole,       // the whole picture, at its place
    Redrawn,     // the outputs that read a changed pixel, after the colours that moved
    Recoloured,  // the pixels of the attributes whose colour moved
  };

  // Fits the scale map to a `width` x `height` picture shown at `place`: true when that changed
  // it, which makes the next Paint whole.
  bool Fit(int width, int height, const Rect& place);
  // The pixels now show the colours of `lookup`, though no Paint wrote them (the caller showed
  // them by other means, or could not write): the next Paint's moved colours are those that move
  // from these. `sameIndices`: the pixels shown are still those of the last Paint, else the keys
  // no longer describe them.
  void Took(const std::array<uint32_t, 256>& lookup, bool sameIndices) {
    lookup_ = lookup;
    keysShown_ = keysShown_ && sameIndices;
  }
  // The picture to show is `indices` in `lookup`'s colours, with nowhere to write it yet: the next
  // Paint is to be whole.
  void Holding(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup);

  // Brings `target` to `indices` (width * height) in `lookup`'s pixel values, shown at `place`:
  // `sameIndices` says they are those of the last Paint, `whole` asks for the whole picture. The
  // areas written are in areas().
  Painted Paint(std::span<const uint8_t> indices, int width, int height, bool sameIndices,
                const std::array<uint32_t, 256>& lookup, const Rect& place, const Target& target,
                bool whole);

  // The window areas the last Paint wrote (none when nothing).
  const std::vector<Rect>& areas() const { return areas_; }
  // The pixel value of each attribute as the pixels show it.
  const std::array<uint32_t, 256>& lookup() const { return lookup_; }
  const ScaleMap& map() const { return map_; }
  // The picture shown, and the pair it may copy redraws from.
  Redraws& redraws() { return redraws_; }
  const Redraws& redraws() const { return redraws_; }

 private:
  ScaleMap map_;
  std::array<uint32_t, 256> lookup_{};
  ColourKeys keys_;
  bool keysShown_ = false;  // keys_ describe redraws_.shown() at map_.place
  Redraws redraws_;
  std::vector<Rect> areas_, redrawn_;
};

}  // namespace host
