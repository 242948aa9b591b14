// The depth sort: a recursive partition sort with a random pivot that puts tileOrder into
// painting order, farthest tile first. Only tileOrder's entries move; the tiles stay in place.
#include <cmath>
#include <cstdint>
#include <utility>

#include "driver/state.hpp"
#include "screen/services.hpp"
#include "surface/surface.hpp"

namespace surface {

namespace {

// The sort key of position `position`: the depth of the tile standing there.
float KeyAt(int16_t position) {
  return driver::tiles[driver::tileOrder[position]].depth;
}

// Shows the range being worked on (upper position first), then swaps two positions.
void ReportAndExchange(int16_t low, int16_t high, int16_t a, int16_t b) {
  progressReport(high, low);
  std::swap(driver::tileOrder[a], driver::tileOrder[b]);
}

}  // namespace

void SortTilesByDepth(int16_t low, int16_t high) {
  if (low >= high) return;
  if (high - low == 1) {
    if (KeyAt(low) > KeyAt(high)) ReportAndExchange(low, high, low, high);
    return;
  }

  const double fraction = screen::RandomFraction();
  const auto pivot =
      static_cast<int16_t>(low + static_cast<int32_t>(std::floor(fraction * (high - low + 1))));
  ReportAndExchange(low, high, high, pivot);
  const float key = KeyAt(high);

  // Each round rescans from both ends of the range until the cursors meet.
  int16_t i = low;
  int16_t j = high;
  do {
    i = low;
    j = high;
    while (i < j && KeyAt(i) <= key) ++i;
    while (j > i && KeyAt(j) >= key) --j;
    if (i < j) ReportAndExchange(low, high, i, j);
  } while (i < j);
  ReportAndExchange(low, high, i, high);

  // The smaller part first; ties go to the right part first.
  const auto before = static_cast<int16_t>(i - 1);
  const auto after = static_cast<int16_t>(i + 1);
  if (i - low < high - i) {
    SortTilesByDepth(low, before);
    SortTilesByDepth(after, high);
  } else {
    SortTilesByDepth(after, high);
    SortTilesByDepth(low, before);
  }
}

}  // namespace surface
