// Tile colours: the cycle through the tile attributes in storage order for each colour count.
#include "surface_fixture.hpp"

namespace {

class TileColours : public testing_support::SurfaceTest {};

TEST_F(TileColours, CycleThroughTheTileAttributesInStorageOrder) {
  struct Case {
    int16_t colourCount;
    std::vector<int16_t> firstColours;
    int16_t cycle;
    int firstOne;  // the first tile that gets attribute 1, after the highest tile colour
  };
  const std::vector<Case> cases = {
      {256, {2, 3, 4, 5}, 254, 253},
      {16, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1, 2, 3}, 14, 13},
      {4, {2, 1, 2, 1, 2}, 2, 1},
      {2, {1, 1, 1, 1}, 1, 0},
  };
  UseGrid(20, 20);  // 400 tiles: the 254-colour cycle comes round once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colourCount);
    state::profile.colourCount = c.colourCount;
    // The storage is not cleared between cases, so a tile the call skipped would keep its colour
    // from the previous colour count.
    surface::AssignTileColours(state::tiles);
    for (std::size_t k = 0; k < c.firstColours.size(); ++k)
      EXPECT_EQ(state::tiles[static_cast<int32_t>(k)].colour, c.firstColours[k]) << "tile " << k;
    for (int k = 0; k < state::tileCount; ++k) {
      const int16_t colour = state::tiles[k].colour;
      ASSERT_GE(colour, 1);
      // With two colours, colourCount - 2 would be 0, below the lowest attribute, so the bound is
      // 1 there.
      ASSERT_LE(colour, c.colourCount == 2 ? 1 : c.colourCount - 2);
      // Tile 0 gets 2, not 1. With a cycle of 14, tile 12 gets 13 % 14 + 1 = 14 and tile 13 gets
      // 14 % 14 + 1 = 1.
      ASSERT_EQ(colour, (k + 1) % c.cycle + 1) << "tile " << k;
    }
    EXPECT_EQ(state::tiles[c.firstOne].colour, 1);
    // With two colours tile 0 already has attribute 1, and no tile stands before it to hold the
    // highest.
    if (c.firstOne > 0) {
      EXPECT_EQ(state::tiles[c.firstOne - 1].colour, c.cycle);
    }
  }
}

TEST_F(TileColours, SixteenColoursOnFourteenSectionsGiveOneColourPerSection) {
  UseGrid(8, 14);
  state::profile.colourCount = 16;
  surface::AssignTileColours(state::tiles);
  surface::AssignTileColours(state::tiles);  // a second call changes nothing
  // The cycle is as long as a panel has sections, so i * 14 drops out of the remainder and the
  // colour depends on j alone.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 14; ++j) EXPECT_EQ(state::tiles[i * 14 + j].colour, (j + 1) % 14 + 1);
}

TEST_F(TileColours, WritesNothingButTheColour) {
  UseGrid(6, 6);
  state::tiles[5].depth = 2.5F;
  state::tiles[5].cornerX[2] = -1.0F;
  state::profile.colourCount = 16;
  surface::AssignTileColours(state::tiles);
  const surface::Tile tile = state::tiles[5];
  EXPECT_EQ(tile.depth, 2.5F);
  EXPECT_EQ(tile.cornerX[2], -1.0F);
  // (5 + 1) % 14 + 1 = 7.
  EXPECT_EQ(tile.colour, 7);
}

}  // namespace
