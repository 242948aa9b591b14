// The one-pass scaled conversion from colour indices to window pixels.
#include "host/window/blit.hpp"

#include <cstring>

namespace host::window {

ScaleMap MakeScaleMap(int sourceWidth, int sourceHeight, const Rect& place) {
  ScaleMap map;
  map.place = place;
  map.sourceWidth = sourceWidth;
  map.sourceHeight = sourceHeight;
  if (place.width <= 0 || place.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return map;
  map.sourceColumn.resize(static_cast<std::size_t>(place.width));
  map.sourceRow.resize(static_cast<std::size_t>(place.height));
  // Sample at the centre of each destination pixel.
  for (int x = 0; x < place.width; ++x)
    map.sourceColumn[static_cast<std::size_t>(x)] =
        static_cast<int>((static_cast<int64_t>(2 * x + 1) * sourceWidth) / (2 * static_cast<int64_t>(place.width)));
  for (int y = 0; y < place.height; ++y)
    map.sourceRow[static_cast<std::size_t>(y)] =
        static_cast<int>((static_cast<int64_t>(2 * y + 1) * sourceHeight) / (2 * static_cast<int64_t>(place.height)));
  return map;
}

void ScaleIndexed(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                  const ScaleMap& map, uint8_t* pixels, int pitch) {
  const Rect& place = map.place;
  if (map.sourceRow.empty() ||
      indices.size() < static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight)
    return;
  const auto rowBytes = static_cast<std::size_t>(place.width) * sizeof(uint32_t);
  int previousRow = -1;
  uint8_t* previousOut = nullptr;
  for (int y = 0; y < place.height; ++y) {
    const int sourceRow = map.sourceRow[static_cast<std::size_t>(y)];
    uint8_t* out = pixels + static_cast<std::ptrdiff_t>(place.y + y) * pitch +
                   static_cast<std::ptrdiff_t>(place.x) * 4;
    if (sourceRow == previousRow) {
      std::memcpy(out, previousOut, rowBytes);
    } else {
      const uint8_t* in = indices.data() + static_cast<std::size_t>(sourceRow) * map.sourceWidth;
      auto* row = reinterpret_cast<uint32_t*>(out);
      const int* column = map.sourceColumn.data();
      for (int x = 0; x < place.width; ++x) row[x] = lookup[in[column[x]]];
    }
    previousRow = sourceRow;
    previousOut = out;
  }
}

}  // namespace host::window
