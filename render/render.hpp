// The renderer: painting the tiles, the rotation colour list, the palette rotation and the pace
// of the animation.
#pragma once

#include <cstdint>

#include "screen/memory.hpp"
#include "surface/tile.hpp"

namespace render {

// Draws every tile in tileOrder order, each from a work copy that is copied back afterwards.
void DrawAllTiles(screen::Array<surface::Tile>& tiles, screen::Array<int16_t>& tileOrder);
// Draws one tile: outline, seed test, the two fills, the final outline.
void DrawTile(surface::Tile& tile);
// Stores the tile's fill seed; true when its first outline lies above and below the seed.
bool CheckFillSeed(surface::Tile& tile);

// Builds rotationPalette for the mode in use and sets up the first palette.
void PreparePalette();
// One step of the colour animation: -1 starts at a random place, 0 at the start, else advances.
void RotatePalette(int16_t rotateCode);
// Returns once more than `seconds` have passed on the clock, or the clock went back.
void WaitDelay(float seconds);

// The rotation state kept between steps (rotationOffset, blinkPhase) back to its start values.
void ResetRotation();
// The list index the highest rotated attribute took at the latest step.
int16_t RotationOffset();

}  // namespace render
