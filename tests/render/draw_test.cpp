// Tile drawing: the seed formula and test, the painting of each tile (fill, frame, the drawing
// attribute gone), the painter's order, the copy back into the tiles, and the wire frame.
#include <algorithm>
#include <cstring>

#include "picture_fixture.hpp"

namespace {

using screen::Adapter;
using surface::Tile;
using testing_support::PictureSetup;

constexpr PictureSetup kMode12{"mode12", Adapter::Vga, 12, 12};
constexpr PictureSetup kMode13{"mode13", Adapter::Vga, 12, 13};
constexpr PictureSetup kMode1{"mode1", Adapter::Ega, 9, 1};
constexpr PictureSetup kMode11{"mode11", Adapter::Vga, 12, 11};

Tile TileWithCorners(std::initializer_list<screen::WorldPoint> corners, int16_t colour) {
  Tile tile;
  int k = 0;
  for (const screen::WorldPoint& corner : corners) {
    tile.cornerX[k] = corner.x;
    tile.cornerY[k] = corner.y;
    ++k;
  }
  tile.colour = colour;
  return tile;
}

// The tile's four edges in `attribute`, drawn by the test itself.
void TestOutline(const Tile& tile, int16_t attribute) {
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    screen::DrawLine({tile.cornerX[k], tile.cornerY[k]}, {tile.cornerX[next], tile.cornerY[next]},
                     attribute);
  }
}

// Whether a world point lies within the tile's corners' bounding box (values copied out).
bool InBox(const Tile& tile, float x, float y) {
  float left = tile.cornerX[0], right = left, bottom = tile.cornerY[0], top = bottom;
  for (int k = 1; k < 4; ++k) {
    const float cx = tile.cornerX[k];
    const float cy = tile.cornerY[k];
    left = std::min(left, cx);
    right = std::max(right, cx);
    bottom = std::min(bottom, cy);
    top = std::max(top, cy);
  }
  return x >= left && x <= right && y >= bottom && y <= top;
}

const std::vector<uint8_t>& Shown() { return screen::TheMachine().video.pages.front(); }
// The shown page as it is now, kept while the drawing goes on changing the page itself.
std::vector<uint8_t> ShownNow() { return Shown(); }

class TileDrawing : public testing_support::PictureTest {
 protected:
  // Which pixels the tile's outline encloses round its seed: worked out on a blank screen (the
  // screen is given back as it was).
  static std::vector<uint8_t> Inside(const Tile& tile, int16_t boundary) {
    std::vector<uint8_t>& page = screen::TheMachine().video.pages.front();
    const std::vector<uint8_t> saved = page;
    std::fill(page.begin(), page.end(), uint8_t{0});
    TestOutline(tile, boundary);
    screen::SetPixel({tile.centreX, tile.centreY}, 1);
    screen::FloodFill(1, boundary);
    std::vector<uint8_t> inside(page.size());
    for (std::size_t p = 0; p < page.size(); ++p) inside[p] = page[p] == 1 ? 1 : 0;
    page = saved;
    return inside;
  }

  // Draws the tiles one by one as DrawAllTiles does, checking each right after it is drawn;
  // returns how many were enclosed (filled).
  int DrawCheckingEachTile() {
    const int16_t colourCount = state::profile.colourCount;
    const auto boundary = static_cast<int16_t>(colourCount - 1);
    const bool borders = state::borderFlag == "YES";
    int enclosed = 0;
    for (int k = 0; k < state::tileCount; ++k) {
      const int16_t t = state::tileOrder[k];
      Tile work = state::tiles[t];
      // The seed test as DrawTile will make it, on the same pixels (its first outline is these
      // same four lines).
      TestOutline(work, boundary);
      Tile probe = work;
      const bool filled = render::CheckFillSeed(probe);
      const std::vector<uint8_t> inside = filled ? Inside(probe, boundary) : std::vector<uint8_t>{};
      render::DrawTile(work);
      state::tiles[t] = work;
      SCOPED_TRACE(testing::Message() << "tile " << t << " drawn " << k);

      EXPECT_EQ(std::count(Shown().begin(), Shown().end(), static_cast<uint8_t>(boundary)), 0);
      if (filled) {
        ++enclosed;
        EXPECT_EQ(screen::ReadPixel(work.centreX, work.centreY), work.colour);
        // All of the tile inside its outline, whatever lay there before, takes its colour.
        std::size_t other = 0;
        for (std::size_t p = 0; p < inside.size(); ++p)
          other += inside[p] != 0 && Shown()[p] != work.colour ? 1 : 0;
        EXPECT_EQ(other, 0U);
      }
      // The final outline is in 0 with borders on, else in the tile's colour: drawing it again
      // changes nothing.
      const std::vector<uint8_t> before = ShownNow();
      TestOutline(work, borders ? int16_t{0} : work.colour);
      EXPECT_TRUE(before == Shown());
    }
    return enclosed;
  }
};

TEST_F(TileDrawing, TheSeedLiesBetweenCornerOneAndTheMiddleOfEdgeTwoThree) {
  Prepare(kMode12);
  for (const screen::WorldPoint corner0 : {screen::WorldPoint{3, 3}, screen::WorldPoint{-2, 1}}) {
    Tile tile = TileWithCorners({corner0, {0, 0}, {2, 0}, {2, 2}}, 5);
    EXPECT_FALSE(render::CheckFillSeed(tile));  // nothing drawn: no outline round the seed
    EXPECT_EQ(tile.centreX, 1.0F);
    EXPECT_EQ(tile.centreY, 0.5F);
  }
}

TEST_F(TileDrawing, TheSeedTestFindsTheFirstOutlineAboveAndBelow) {
  Prepare(kMode12);
  Tile square = TileWithCorners({{0, 2}, {0, 0}, {2, 0}, {2, 2}}, 5);
  TestOutline(square, 15);
  EXPECT_TRUE(render::CheckFillSeed(square));
  EXPECT_EQ(square.centreX, 1.0F);
  EXPECT_EQ(square.centreY, 0.5F);
  // An outline in any other attribute is not the tile's.
  Tile other = TileWithCorners({{-3, -1}, {-3, -3}, {-1, -3}, {-1, -1}}, 5);
  TestOutline(other, 14);
  EXPECT_FALSE(render::CheckFillSeed(other));
  // An outline open on the seed's column below it.
  Tile open = TileWithCorners({{0, -1}, {0, -3}, {2, -3}, {2, -1}}, 5);
  screen::DrawLine({0, -1}, {2, -1}, 15);
  EXPECT_FALSE(render::CheckFillSeed(open));
}

TEST_F(TileDrawing, ATileOnOnePixelIsOnlyFramed) {
  Prepare(kMode12);
  Tile big = TileWithCorners({{-3, 3}, {-3, -3}, {3, -3}, {3, 3}}, 5);
  render::DrawTile(big);
  const std::vector<uint8_t> before = ShownNow();
  Tile point = TileWithCorners({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 7);
  render::DrawTile(point);
  EXPECT_EQ(point.centreX, 1.0F);
  EXPECT_EQ(screen::ReadPixel(1, 1), 0);
  std::size_t changed = 0;
  for (std::size_t k = 0; k < before.size(); ++k) changed += before[k] != Shown()[k] ? 1 : 0;
  EXPECT_EQ(changed, 1U);
}

TEST_F(TileDrawing, ATileSeenEdgeOnWithItsSeedOnItsOutlineIsOnlyFramed) {
  // All four corners on one vertical: the outline is one line and the seed lies on it. Read as
  // enclosed (the outline is found right above and below the seed), the fill would start from
  // the seed's pixel, cleared out of the line, and flood the whole screen.
  Prepare(kMode12);
  Tile probe = TileWithCorners({{1, 2}, {1, -2}, {1, -2}, {1, 2}}, 5);
  TestOutline(probe, 15);
  EXPECT_FALSE(render::CheckFillSeed(probe));
  EXPECT_EQ(screen::ReadPixel(probe.centreX, probe.centreY), 15);

  Prepare(kMode12);
  Tile thin = TileWithCorners({{1, 2}, {1, -2}, {1, -2}, {1, 2}}, 5);
  render::DrawTile(thin);
  EXPECT_EQ(std::count(Shown().begin(), Shown().end(), uint8_t{5}), 0);
  EXPECT_TRUE(
      std::all_of(Shown().begin(), Shown().end(), [](uint8_t pixel) { return pixel == 0; }));
}

TEST_F(TileDrawing, EveryTileIsFilledAndFramedAndTheDrawingAttributeNeverStays) {
  for (const PictureSetup& setup : {kMode12, kMode13, kMode1}) {
    SCOPED_TRACE(setup.name);
    Prepare(setup);
    const int enclosed = DrawCheckingEachTile();
    EXPECT_GE(enclosed, 100);  // of 112; the rest are seen too nearly edge-on
    const uint64_t checked = testing_support::PictureHash();
    Paint(setup);
    EXPECT_EQ(testing_support::PictureHash(), checked);  // the same picture DrawAllTiles paints
  }
}

TEST_F(TileDrawing, WithoutBordersTheFramesTakeTheTileColour) {
  Prepare(kMode12);
  state::borderFlag = "NO ";
  EXPECT_GE(DrawCheckingEachTile(), 100);
  // Inside the ring's outer silhouette nothing of the background is left on the tiles' seams:
  // far fewer background pixels than with borders.
  const auto withoutBorders = std::count(Shown().begin(), Shown().end(), uint8_t{0});
  Paint(kMode12);
  const auto withBorders = std::count(Shown().begin(), Shown().end(), uint8_t{0});
  EXPECT_LT(withoutBorders + 5000, withBorders);
}

TEST_F(TileDrawing, OnlyTheWholeThreeCharacterYesTurnsBordersOn) {
  struct Case {
    const char* flag;
    bool borders;
  };
  Tile square = TileWithCorners({{0, 2}, {0, 0}, {2, 0}, {2, 2}}, 5);
  for (const Case c : {Case{"YES", true}, Case{"NO ", false}, Case{"NO", false}, Case{"YE", false},
                       Case{"yes", false}}) {
    SCOPED_TRACE(c.flag);
    Prepare(kMode12);
    state::borderFlag = c.flag;
    Tile work = square;
    render::DrawTile(work);
    EXPECT_EQ(screen::ReadPixel(0, 1), c.borders ? 0 : 5);  // on the left edge
    EXPECT_EQ(screen::ReadPixel(1, 1), 5);
  }
}

TEST_F(TileDrawing, DrawAllTilesStoresTheSeedsAndChangesNothingElse) {
  Prepare(kMode12);
  std::vector<Tile> before(state::tiles.Data(), state::tiles.Data() + state::tileCount);
  std::vector<int16_t> order(state::tileOrder.Data(), state::tileOrder.Data() + state::tileCount);
  render::DrawAllTiles(state::tiles, state::tileOrder);
  for (int k = 0; k < state::tileCount; ++k) {
    Tile expected = before[static_cast<std::size_t>(k)];
    render::CheckFillSeed(expected);  // only to compute the seed; its answer does not matter
    const Tile after = state::tiles[k];
    EXPECT_EQ(after.centreX, expected.centreX) << "tile " << k;
    EXPECT_EQ(after.centreY, expected.centreY) << "tile " << k;
    expected.centreX = after.centreX;
    expected.centreY = after.centreY;
    // The 46 bytes the drawing copies out and back, floats bit for bit: the bytes are the claim.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof(Tile)), 0) << "tile " << k;
    EXPECT_EQ(state::tileOrder[k], order[static_cast<std::size_t>(k)]);
  }
}

TEST_F(TileDrawing, NearerTilesCoverFartherOnes) {
  Prepare(kMode12);
  render::DrawAllTiles(state::tiles, state::tileOrder);
  // The nearest tiles are drawn last: their seeds show their own colour.
  for (int k = state::tileCount - 5; k < state::tileCount; ++k) {
    const Tile tile = state::tiles[state::tileOrder[k]];
    EXPECT_EQ(screen::ReadPixel(tile.centreX, tile.centreY), tile.colour) << "position " << k;
  }
  // A seed that does not show its tile's colour lies inside a tile drawn later.
  for (int k = 0; k < state::tileCount; ++k) {
    const Tile tile = state::tiles[state::tileOrder[k]];
    const int16_t shown = screen::ReadPixel(tile.centreX, tile.centreY);
    if (shown == tile.colour || shown == 0) continue;
    bool covered = false;
    for (int later = k + 1; later < state::tileCount && !covered; ++later) {
      const Tile nearer = state::tiles[state::tileOrder[later]];
      covered = nearer.colour == shown && InBox(nearer, tile.centreX, tile.centreY);
    }
    EXPECT_TRUE(covered) << "position " << k;
  }
}

TEST_F(TileDrawing, TwoColourModesDrawAWireFrameInTheTileColour) {
  Prepare(kMode11);
  for (int k = 0; k < state::tileCount; ++k) {
    state::tiles[k].centreX = 9.0F;
    state::tiles[k].centreY = -9.0F;
  }
  render::DrawAllTiles(state::tiles, state::tileOrder);
  const uint64_t framed = testing_support::PictureHash();
  screen::TheMachine().video.pages.front().assign(Shown().size(), 0);
  for (int k = 0; k < state::tileCount; ++k) TestOutline(state::tiles[state::tileOrder[k]], 1);
  EXPECT_EQ(testing_support::PictureHash(), framed);  // outlines in attribute 1, nothing else
  for (int k = 0; k < state::tileCount; ++k) {
    EXPECT_EQ(state::tiles[k].centreX, 9.0F);
    EXPECT_EQ(state::tiles[k].centreY, -9.0F);
  }
  // borderFlag has no effect on a wire frame.
  Prepare(kMode11);
  state::borderFlag = "NO ";
  render::DrawAllTiles(state::tiles, state::tileOrder);
  EXPECT_EQ(testing_support::PictureHash(), framed);
}

}  // namespace
