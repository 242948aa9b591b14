// Tile colours: the tile attributes handed out in storage order, so that they form bands across
// the ring surface that the palette rotation sets in motion.
#include <cstdint>

#include "state/state.hpp"
#include "surface/surface.hpp"

namespace surface {

void AssignTileColours(screen::Array<Tile>& tiles) {
  // Attributes 1 .. colourCount - 2 are the tile colours; the counter advances before it is
  // stored, so the first tile gets 2.
  const auto top = static_cast<int16_t>(state::profile.colourCount - 2);
  int16_t colour = 1;
  for (int32_t k = 0; k < state::tileCount; ++k) {
    colour = top > colour ? static_cast<int16_t>(colour + 1) : int16_t{1};
    tiles[k].colour = colour;
  }
}

}  // namespace surface
