// The depth sort: a recursive partition sort with a random pivot that puts tileOrder into
// painting order, farthest tile first. Only tileOrder's entries move; the tiles stay in place.
#include <cmath>
#include <cstdint>
#include <utility>

#include "screen/services.hpp"
#include "state/state.hpp"
#include "surface/surface.hpp"

namespace surface {

namespace {

// The sort key of position `position`: the depth of the tile standing there.
float KeyAt(int16_t position) { return state::tiles[state::tileOrder[position]].depth; }

// The outcome of one key comparison, charged as the period PC's work.
bool Compared(bool outcome) {
  screen::ChargeWork(screen::Work::Comparison);
  return outcome;
}

// Reports the range being worked on (upper position first), then swaps two positions.
void ReportAndExchange(ProgressReport report, int16_t low, int16_t high, int16_t a, int16_t b) {
  report(high, low);
  std::swap(state::tileOrder[a], state::tileOrder[b]);
  screen::ChargeWork(screen::Work::Exchange);
}

}  // namespace

void SortTilesByDepth(int16_t low, int16_t high, ProgressReport report) {
  if (low >= high) return;
  if (high - low == 1) {
    if (Compared(KeyAt(low) > KeyAt(high))) ReportAndExchange(report, low, high, low, high);
    return;
  }

  const double fraction = screen::RandomFraction();
  const auto pivot =
      static_cast<int16_t>(low + static_cast<int32_t>(std::floor(fraction * (high - low + 1))));
  ReportAndExchange(report, low, high, high, pivot);
  const float key = KeyAt(high);

  // Each round rescans from both ends of the range until the cursors meet.
  int16_t i = low;
  int16_t j = high;
  do {
    i = low;
    j = high;
    while (i < j && Compared(KeyAt(i) <= key)) ++i;
    while (j > i && Compared(KeyAt(j) >= key)) --j;
    if (i < j) ReportAndExchange(report, low, high, i, j);
  } while (i < j);
  ReportAndExchange(report, low, high, i, high);

  // The smaller part first; ties go to the right part first.
  const auto before = static_cast<int16_t>(i - 1);
  const auto after = static_cast<int16_t>(i + 1);
  if (i - low < high - i) {
    SortTilesByDepth(low, before, report);
    SortTilesByDepth(after, high, report);
  } else {
    SortTilesByDepth(after, high, report);
    SortTilesByDepth(low, before, report);
  }
}

}  // namespace surface
