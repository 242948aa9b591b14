// Tile storage, with the fallback that lowers the tile counts when memory runs short.
#pragma once

namespace driver {

// Sizes tiles and tileOrder for panels x sections tiles, lowering both counts after a message
// and a key for every failed attempt.
void AllocateTileStorage();

}  // namespace driver
