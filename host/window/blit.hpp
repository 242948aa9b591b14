// Nearest-neighbour scaling of the indexed picture into 32-bit window pixels through a colour
// lookup table, in one pass: a palette step costs one conversion of the shown pixels.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/window/layout.hpp"

namespace host::window {

// The source column of every destination column (and row) for a picture scaled into `place`.
struct ScaleMap {
  Rect place;
  int sourceWidth = 0, sourceHeight = 0;
  std::vector<int> sourceColumn;  // place.width entries
  std::vector<int> sourceRow;     // place.height entries
};

// The map for a `sourceWidth` x `sourceHeight` picture shown in `place`.
ScaleMap MakeScaleMap(int sourceWidth, int sourceHeight, const Rect& place);

// Writes the picture `indices` (map.sourceWidth * map.sourceHeight) into `pixels` (rows of
// `pitch` bytes, 32 bits a pixel) at map.place, each index through `lookup`. Rows that repeat
// their source row are copied from the row above.
void ScaleIndexed(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                  const ScaleMap& map, uint8_t* pixels, int pitch);

}  // namespace host::window
