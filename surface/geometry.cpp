// The ring surface's geometry: every grid point of the tube computed once, tilted, turned and
// projected straight onto the screen plane, and copied into the four tiles that share it.
#include <cmath>
#include <cstdint>

#include "screen/services.hpp"
#include "state/state.hpp"
#include "surface/surface.hpp"

namespace surface {

namespace {

// The program's own rounded constants, deliberately not full-precision pi.
constexpr float kHalfTurnForDegrees = 3.14159F;
constexpr float kDegreesPerTurn = 360.0F;
constexpr float kFullTurn = 6.28318F;
constexpr float kTubeRadius = 1.0F;

// What one projected point costs a period PC: four sines and cosines, and the multiplies and
// adds of the formulas below (1 + 1 for the radius, one each for a, u and w, three each for y,
// b, x and the depth).
constexpr int32_t kTurnsPerPoint = 4;
constexpr int32_t kFloatOpsPerPoint = 17;

// The tilt and rotation turns, taken once per calculation.
struct View {
  float cosTilt, sinTilt, cosRotation, sinRotation;
};

// One projected grid point.
struct GridPoint {
  float x, y, depth;
};

// Projects the ring point at tube angle theta and ring angle phi. Every stored value is a single;
// each formula is evaluated in double before it is stored.
GridPoint Project(double theta, double phi, const View& view) {
  screen::ChargeWork(screen::Work::SineCosine, kTurnsPerPoint);
  screen::ChargeWork(screen::Work::FloatOp, kFloatOpsPerPoint);
  const double radius = static_cast<double>(state::thickness) + kTubeRadius * std::cos(theta);
  const auto a = static_cast<float>(radius * std::cos(phi));
  const auto u = static_cast<float>(radius * std::sin(phi));
  const auto w = static_cast<float>(kTubeRadius * std::sin(theta));
  const auto y = static_cast<float>(static_cast<double>(u) * view.cosTilt -
                                    static_cast<double>(w) * view.sinTilt);
  const auto b = static_cast<float>(static_cast<double>(u) * view.sinTilt +
                                    static_cast<double>(w) * view.cosTilt);
  const auto x = static_cast<float>(static_cast<double>(b) * view.sinRotation +
                                    static_cast<double>(a) * view.cosRotation);
  const auto depth = static_cast<float>(static_cast<double>(b) * view.cosRotation -
                                        static_cast<double>(a) * view.sinRotation);
  return {x, y, depth};
}

// Index of tile (panel, section) with both indices taken round their ranges.
int32_t TileIndex(int32_t panel, int32_t section) {
  const int32_t panels = state::panels;
  const int32_t sections = state::sections;
  const int32_t i = ((panel % panels) + panels) % panels;
  const int32_t j = ((section % sections) + sections) % sections;
  return i * sections + j;
}

void SetCorner(screen::Array<Tile>& tiles, int32_t index, int corner, const GridPoint& point) {
  Tile& tile = tiles[index];
  tile.cornerX[corner] = point.x;
  tile.cornerY[corner] = point.y;
}

// P(i, j) is corner 0 of tile (i, j), 1 of (i, j - 1), 2 of (i - 1, j - 1) and 3 of (i - 1, j);
// its depth belongs to tile (i, j) alone.
void StorePoint(screen::Array<Tile>& tiles, int32_t i, int32_t j, const GridPoint& point) {
  SetCorner(tiles, TileIndex(i, j), 0, point);
  SetCorner(tiles, TileIndex(i, j - 1), 1, point);
  SetCorner(tiles, TileIndex(i - 1, j - 1), 2, point);
  SetCorner(tiles, TileIndex(i - 1, j), 3, point);
  tiles[TileIndex(i, j)].depth = point.depth;
}

}  // namespace

float DegreesToRadians(int16_t degrees) {
  const auto twice = static_cast<int16_t>(2 * degrees);  // formed in 16 bits
  return static_cast<float>(static_cast<double>(twice) * kHalfTurnForDegrees / kDegreesPerTurn);
}

void ComputeTileGeometry(screen::Array<Tile>& tiles, ProgressReport report) {
  const float tilt = DegreesToRadians(state::tiltDegrees);
  const float rotation = DegreesToRadians(state::rotationDegrees);
  const auto single = [](double value) { return static_cast<float>(value); };
  const double tiltAngle = tilt;
  const double rotationAngle = rotation;
  const View view{single(std::cos(tiltAngle)), single(std::sin(tiltAngle)),
                  single(std::cos(rotationAngle)), single(std::sin(rotationAngle))};
  screen::ChargeWork(screen::Work::SineCosine, kTurnsPerPoint);
  const auto sectionStep = static_cast<float>(static_cast<double>(kFullTurn) / state::sections);
  const auto panelStep = static_cast<float>(static_cast<double>(kFullTurn) / state::panels);
  const auto angle = [](int32_t index, float step) {
    return static_cast<double>(index) * static_cast<double>(step);
  };

  // The outer rim's first point, then the rest of the first row; neither is reported.
  StorePoint(tiles, 0, 0, Project(0.0, 0.0, view));
  for (int32_t j = 1; j < state::sections; ++j)
    StorePoint(tiles, 0, j, Project(0.0, angle(j, sectionStep), view));

  for (int32_t i = 1; i < state::panels; ++i) {
    const double theta = angle(i, panelStep);
    StorePoint(tiles, i, 0, Project(theta, 0.0, view));  // the first column, not reported
    for (int32_t j = 1; j < state::sections; ++j) {
      report(static_cast<int16_t>(j), static_cast<int16_t>(i));
      StorePoint(tiles, i, j, Project(theta, angle(j, sectionStep), view));
    }
  }
  report(-1, -1);
}

}  // namespace surface
