// The ring surface: geometry of its tiles, their colours and their depth order.
#pragma once

#include <cstdint>

#include "driver/status.hpp"
#include "screen/memory.hpp"
#include "surface/tile.hpp"

namespace surface {

// Where the geometry and the sort send their progress pairs: the status line's ShowTileNumbers,
// unless a test listens in (and passes them on).
using ProgressReport = void (*)(int16_t first, int16_t second);
inline ProgressReport progressReport = driver::ShowTileNumbers;

// Whole degrees as radians, with the program's own constants (the product 2 * degrees in 16 bits).
float DegreesToRadians(int16_t degrees);

// Fills every tile's corners and depth from the shared scene settings, reporting progress on
// the status line.
void ComputeTileGeometry(screen::Array<Tile>& tiles);

// Gives every tile its colour attribute, cycling through the tile colours in storage order.
void AssignTileColours(screen::Array<Tile>& tiles);

// Sorts positions low..high of the shared tileOrder by ascending tile depth.
void SortTilesByDepth(int16_t low, int16_t high);

}  // namespace surface
