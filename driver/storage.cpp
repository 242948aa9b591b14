// Tile storage: sizes tiles and tileOrder for panels x sections tiles, and when the tile records
// do not fit, tells the user, waits for a key and tries again with one panel and one section
// fewer.
#include "driver/storage.hpp"

#include <cstdint>

#include "screen/failure.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace driver {

namespace {

constexpr int16_t kMessageRow = 22;

// Any failure of the tile records' allocation: three rows from row 22, a key, and both counts
// one lower for the next attempt.
screen::Resume TilesDidNotFit() {
  screen::MoveCursor(kMessageRow, 1);
  screen::PrintText("Out of memory", true);
  screen::PrintText("Reducing panels from");
  screen::PrintNumber(state::panels);
  screen::PrintText("to");
  screen::PrintNumber(static_cast<int16_t>(state::panels - 1), true);
  screen::PrintText("Reducing sections from");
  screen::PrintNumber(state::sections);
  screen::PrintText("to");
  screen::PrintNumber(static_cast<int16_t>(state::sections - 1));
  while (screen::ReadKey().empty()) {
  }
  state::panels = static_cast<int16_t>(state::panels - 1);
  state::sections = static_cast<int16_t>(state::sections - 1);
  return screen::Resume::Next;
}

}  // namespace

void AllocateTileStorage() {
  // No lower bound: once a count reaches 0 the unguarded tileOrder allocation has no entries to
  // hold and its failure ends the run.
  for (;;) {
    const int16_t saved = state::panels;
    state::tileCount = static_cast<int16_t>(state::panels * state::sections);
    state::tileOrder.Dimension(state::tileCount - 1, "tileOrder");
    screen::Guarded([] { state::tiles.Dimension(state::tileCount - 1, "tiles"); }, TilesDidNotFit);
    if (state::panels == saved) return;
  }
}

}  // namespace driver
