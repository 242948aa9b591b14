// The Tile record: one four-cornered tile of the ring surface, exactly 46 bytes in storage.
#pragma once

#include <cstdint>

namespace surface {

// Packed so that the record is the 46-byte block the drawing copies out and back.
struct [[gnu::packed]] Tile {
  float cornerX[4] = {0, 0, 0, 0};  // world x of corners 0-3
  float cornerY[4] = {0, 0, 0, 0};  // world y of corners 0-3
  float depth = 0;                  // depth of corner 0; larger is nearer the viewer
  float centreX = 0;                // fill seed, written by the drawing
  float centreY = 0;
  int16_t colour = 0;  // attribute of the tile
};

static_assert(sizeof(Tile) == 46, "a tile is a 46-byte record");

}  // namespace surface
