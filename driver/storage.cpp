// Stand-in tile storage until the fallback lands.
#include "driver/storage.hpp"

#include "driver/state.hpp"

namespace driver {

void AllocateTileStorage() {
  tileCount = static_cast<int16_t>(panels * sections);
  tileOrder.Dimension(tileCount - 1, "tileOrder");
  tiles.Dimension(tileCount - 1, "tiles");
}

}  // namespace driver
