// Stand-ins for the surface model until it lands.
#include "surface/surface.hpp"

namespace surface {

float DegreesToRadians(int16_t degrees) { return static_cast<float>(degrees); }
void ComputeTileGeometry(screen::Array<Tile>& tiles) { (void)tiles; }
void AssignTileColours(screen::Array<Tile>& tiles) { (void)tiles; }
void SortTilesByDepth(int16_t low, int16_t high) {
  (void)low;
  (void)high;
}

}  // namespace surface
