// Stand-ins for the renderer until it lands; WaitDelay is already the real pacing.
#include "render/render.hpp"

#include "screen/services.hpp"

namespace render {

void DrawAllTiles(screen::Array<surface::Tile>& tiles, screen::Array<int16_t>& tileOrder) {
  (void)tiles;
  (void)tileOrder;
}
void DrawTile(surface::Tile& tile) { (void)tile; }
bool CheckFillSeed(surface::Tile& tile) {
  (void)tile;
  return false;
}
void PreparePalette() {}
void RotatePalette(int16_t rotateCode) { (void)rotateCode; }
void ResetRotation() {}

void WaitDelay(float seconds) {
  const double start = screen::ClockSeconds();
  for (;;) {
    if (static_cast<double>(screen::ClockSeconds()) - start > seconds) return;
    if (static_cast<double>(screen::ClockSeconds()) - start < 0.0) return;
  }
}

}  // namespace render
