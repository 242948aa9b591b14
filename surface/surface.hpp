// The ring surface: geometry of its tiles, their colours and their depth order.
#pragma once

#include <cstdint>

#include "screen/memory.hpp"
#include "surface/tile.hpp"

namespace surface {

// Where the geometry and the sort send their progress pairs, as the caller hands it in: the main
// sequence hands in the status line's tile numbers. Never null.
using ProgressReport = void (*)(int16_t first, int16_t second);

// Whole degrees as radians, with the program's own constants (the product 2 * degrees in 16 bits).
float DegreesToRadians(int16_t degrees);

// Fills every tile's corners and depth from the shared scene settings, reporting each grid
// point after the first row and column as (section, panel), then (-1, -1) once done.
void ComputeTileGeometry(screen::Array<Tile>& tiles, ProgressReport report);

// Gives every tile its colour attribute, cycling through the tile colours in storage order.
void AssignTileColours(screen::Array<Tile>& tiles);

// Sorts positions low..high of the shared tileOrder by ascending tile depth, reporting the range
// worked on as (high, low) before every exchange.
void SortTilesByDepth(int16_t low, int16_t high, ProgressReport report);

}  // namespace surface
