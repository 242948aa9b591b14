// The ring surface's geometry: the worked grid points, the shared seams, the face-on view, the
// degenerate grids and the progress pairs on the status line.
#include <cmath>

#include "surface_fixture.hpp"

namespace {

using surface::Tile;
using testing_support::RecordProgress;
using testing_support::reported;

struct Point {
  float x, y, depth;
};

// P(i, j) as corner 0 of tile (i, j).
Point GridPoint(int i, int j) {
  // The sections of one panel lie side by side in storage: on the 8 x 14 grid P(1, 1) is tile 15.
  // Nothing wraps here, so both indices must be within the grid.
  const Tile tile = state::tiles[i * state::sections + j];
  return {tile.cornerX[0], tile.cornerY[0], tile.depth};
}

class Geometry : public testing_support::SurfaceTest {};

TEST(DegreesToRadians, UsesTheProgramsOwnConstants) {
  struct Case {
    int16_t degrees;
    double radians;
  };
  for (const Case c : {Case{0, 0.0}, Case{60, 120 * 3.14159 / 360}, Case{165, 330 * 3.14159 / 360},
                       Case{180, 3.14159}, Case{345, 690 * 3.14159 / 360}}) {
    SCOPED_TRACE(c.degrees);
    // The comparison allows four float steps. 3.14159 lies about eleven steps below pi, so a
    // constant of full precision would fail the 180 degree case as well.
    EXPECT_FLOAT_EQ(surface::DegreesToRadians(c.degrees), static_cast<float>(c.radians));
  }
  // The half turn is 3.14159, not pi to full precision.
  EXPECT_NE(surface::DegreesToRadians(180), static_cast<float>(std::acos(-1.0)));
}

TEST_F(Geometry, WorkedPointsOfTheDefaultSurface) {
  UseGrid(8, 14);
  surface::ComputeTileGeometry(state::tiles, RecordProgress);
  struct Case {
    int i, j;
    Point expected;
  };
  // The distances from the centre can be checked by hand: P(0, 0) is on the outer rim at 3 + 1 =
  // 4, as 3.8637² + 1.0353² = 16, and P(4, 7) on the inner rim at 3 - 1 = 2.
  for (const Case c :
       {Case{0, 0, {-3.8637F, 0.0F, -1.0353F}}, Case{1, 1, {-2.7741F, 0.1919F, -2.5515F}},
        Case{4, 7, {1.9319F, 0.0F, 0.5176F}}}) {
    SCOPED_TRACE(testing::Message() << "P(" << c.i << ", " << c.j << ")");
    const Point p = GridPoint(c.i, c.j);
    EXPECT_NEAR(p.x, c.expected.x, 5e-5);
    EXPECT_NEAR(p.y, c.expected.y, 5e-5);
    EXPECT_NEAR(p.depth, c.expected.depth, 5e-5);
  }
}

// Every grid point stands, bit for bit, in the four tiles that share it, the indices taken round
// their ranges; depth is that of corner 0.
void ExpectClosedSurface() {
  const int panels = state::panels;
  const int sections = state::sections;
  // The grid size is added before the remainder because C++ gives a negative remainder for a
  // negative index. On 8 x 14, tileAt(-1, -1) becomes 7 * 14 + 13, tile 111.
  const auto tileAt = [&](int i, int j) {
    return state::tiles[((i + panels) % panels) * sections + (j + sections) % sections];
  };
  for (int i = 0; i < panels; ++i) {
    for (int j = 0; j < sections; ++j) {
      SCOPED_TRACE(testing::Message() << "P(" << i << ", " << j << ")");
      const Tile own = tileAt(i, j);
      const Tile left = tileAt(i, j - 1);
      const Tile diagonal = tileAt(i - 1, j - 1);
      const Tile below = tileAt(i - 1, j);
      // A tile's corners 0 to 3 are P(i, j), P(i, j + 1), P(i + 1, j + 1) and P(i + 1, j), so each
      // neighbour holds this point under a different corner number.
      EXPECT_EQ(left.cornerX[1], own.cornerX[0]);
      EXPECT_EQ(left.cornerY[1], own.cornerY[0]);
      EXPECT_EQ(diagonal.cornerX[2], own.cornerX[0]);
      EXPECT_EQ(diagonal.cornerY[2], own.cornerY[0]);
      EXPECT_EQ(below.cornerX[3], own.cornerX[0]);
      EXPECT_EQ(below.cornerY[3], own.cornerY[0]);
    }
  }
}

TEST_F(Geometry, EveryGridPointIsSharedByItsFourTiles) {
  for (const auto& [panels, sections] : {std::pair{8, 14}, std::pair{6, 20}, std::pair{20, 20}}) {
    SCOPED_TRACE(testing::Message() << panels << " x " << sections);
    UseGrid(static_cast<int16_t>(panels), static_cast<int16_t>(sections));
    surface::ComputeTileGeometry(state::tiles, RecordProgress);
    ExpectClosedSurface();
    // The seams between the last panel and the first, and the last section and the first.
    for (int j = 0; j < sections; ++j) {
      // The equality is exact, so the closing edge has to match the first points themselves. A
      // point worked out afresh at the angle 6.28318 would miss, since the sine there is about
      // -5e-6 and not 0.
      const Tile last = state::tiles[(panels - 1) * sections + j];
      EXPECT_EQ(last.cornerX[3], GridPoint(0, j).x);
      EXPECT_EQ(last.cornerY[3], GridPoint(0, j).y);
    }
    for (int i = 0; i < panels; ++i) {
      const Tile last = state::tiles[i * sections + sections - 1];
      EXPECT_EQ(last.cornerX[1], GridPoint(i, 0).x);
      EXPECT_EQ(last.cornerY[1], GridPoint(i, 0).y);
    }
  }
}

TEST_F(Geometry, FaceOnTheRingIsItsOwnFrameAndTheUpperHalfIsNearer) {
  UseGrid(8, 14);
  // The angles are set after SetUp has reset the shared state and before the geometry is computed
  // from them.
  state::tiltDegrees = 0;
  state::rotationDegrees = 0;
  surface::ComputeTileGeometry(state::tiles, RecordProgress);
  // The steps use 6.28318 and not a full-precision turn: at section 13 the angles would differ by
  // about 5e-6, which at radius 4 moves y by nearly 2e-5, beyond the tolerance below.
  const double panelStep = static_cast<double>(6.28318F / 8);
  const double sectionStep = static_cast<double>(6.28318F / 14);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 14; ++j) {
      SCOPED_TRACE(testing::Message() << "P(" << i << ", " << j << ")");
      const double theta = i * panelStep;
      const double phi = j * sectionStep;
      const Point p = GridPoint(i, j);
      EXPECT_NEAR(p.x, (3.0 + std::cos(theta)) * std::cos(phi), 1e-5);
      EXPECT_NEAR(p.y, (3.0 + std::cos(theta)) * std::sin(phi), 1e-5);
      EXPECT_NEAR(p.depth, std::sin(theta), 1e-6);  // corner 0's depth, not an average
      // Panels i and 8 - i have the same cosine and opposite sines, so they share x and y and
      // differ in depth alone: P(2, j) is at 1 and P(6, j) at -1. Panels 0 and 4 have depth 0 and
      // no such partner.
      if (i >= 1 && i <= 3) {
        EXPECT_GT(p.depth, GridPoint(8 - i, j).depth);
      }
    }
  }
}

TEST_F(Geometry, WritesOnlyCornersAndDepth) {
  UseGrid(6, 7);
  // The centre's x and the colour differ from tile to tile, so values moved between tiles would
  // show up as well as overwritten ones.
  for (int k = 0; k < state::tileCount; ++k) {
    state::tiles[k].centreX = 100.0F + static_cast<float>(k);
    state::tiles[k].centreY = -5.0F;
    state::tiles[k].colour = static_cast<int16_t>(k + 3);
  }
  surface::ComputeTileGeometry(state::tiles, RecordProgress);
  for (int k = 0; k < state::tileCount; ++k) {
    const Tile tile = state::tiles[k];
    EXPECT_EQ(tile.centreX, 100.0F + static_cast<float>(k));
    EXPECT_EQ(tile.centreY, -5.0F);
    EXPECT_EQ(tile.colour, k + 3);
  }
}

TEST_F(Geometry, ASinglePanelOrSectionGivesTilesWithoutArea) {
  for (const auto& [panels, sections] : {std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}}) {
    SCOPED_TRACE(testing::Message() << panels << " x " << sections);
    UseGrid(static_cast<int16_t>(panels), static_cast<int16_t>(sections));
    surface::ComputeTileGeometry(state::tiles, RecordProgress);
    // The closed-surface check holds here too: with one panel or one section the index wraps back
    // to the same tile, which is then its own neighbour.
    ExpectClosedSurface();
    for (int k = 0; k < state::tileCount; ++k) {
      const Tile tile = state::tiles[k];
      if (panels == 1) {  // corner 3 is P(i + 1, j) = P(i, j), corner 2 the same as corner 1
        EXPECT_EQ(tile.cornerX[3], tile.cornerX[0]);
        EXPECT_EQ(tile.cornerY[2], tile.cornerY[1]);
      }
      if (sections == 1) {  // corner 1 is P(i, j + 1) = P(i, j)
        EXPECT_EQ(tile.cornerX[1], tile.cornerX[0]);
        EXPECT_EQ(tile.cornerY[2], tile.cornerY[3]);
      }
    }
  }
}

TEST_F(Geometry, ReportsEveryGeneralPointSectionFirstAndBlanksThePairAtTheEnd) {
  UseGrid(8, 14);
  surface::ComputeTileGeometry(state::tiles, RecordProgress);
  // Points with i = 0 or j = 0 are not reported, so the list starts at (1, 1) and has 7 * 13 = 91
  // pairs before the closing one. Comparing whole vectors checks their order too.
  std::vector<std::pair<int16_t, int16_t>> expected;
  for (int16_t i = 1; i < 8; ++i)
    for (int16_t j = 1; j < 14; ++j) expected.emplace_back(j, i);
  expected.emplace_back(-1, -1);
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(TextAt(23, 60, 78), std::string(19, ' '));
}

}  // namespace
