// Tile drawing: every tile outlined, tested for a seed inside its outline, filled and framed,
// back to front in tileOrder so that nearer tiles cover farther ones.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "render/render.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace render {

namespace {

constexpr int16_t kBackground = 0;
constexpr std::size_t kFlagLength = 3;

// The corner `k` of a tile, copied out of the packed record.
screen::WorldPoint Corner(const surface::Tile& tile, int k) {
  return {tile.cornerX[k], tile.cornerY[k]};
}

// The four lines corner 0 -> 1 -> 2 -> 3 -> 0 in `attribute`.
void DrawOutline(const surface::Tile& tile, int16_t attribute) {
  screen::DrawLine(Corner(tile, 0), Corner(tile, 1), attribute);
  screen::DrawLine(Corner(tile, 2), attribute);
  screen::DrawLine(Corner(tile, 3), attribute);
  screen::DrawLine(Corner(tile, 0), attribute);
}

// borderFlag as the fixed three-character text it is (shorter values blank-padded).
bool BordersOn() {
  std::string_view flag = state::borderFlag;
  char fixed[kFlagLength] = {' ', ' ', ' '};
  for (std::size_t k = 0; k < kFlagLength && k < flag.size(); ++k) fixed[k] = flag[k];
  return std::string_view(fixed, kFlagLength) == "YES";
}

// One coordinate of the seed: the midpoint between corner 1 and the middle of edge 2-3, in the
// program's order of operations, each step stored as a single.
float SeedCoordinate(float first, float second, float third) {
  const auto m = static_cast<float>((static_cast<double>(third) - second) / 2.0 - first);
  const auto n = static_cast<float>((static_cast<double>(second) + m) / 2.0);
  return static_cast<float>(static_cast<double>(first) + n);
}

int16_t PixelRow(float worldY) {
  return static_cast<int16_t>(screen::WorldToPixel(worldY, screen::Axis::Y));
}

}  // namespace

void DrawAllTiles(screen::Array<surface::Tile>& tiles, screen::Array<int16_t>& tileOrder) {
  for (int32_t k = 0; k < state::tileCount; ++k) {
    const int16_t t = tileOrder[k];
    surface::Tile work;
    std::memcpy(&work, &tiles[t], sizeof(surface::Tile));
    DrawTile(work);
    std::memcpy(&tiles[t], &work, sizeof(surface::Tile));
  }
}

void DrawTile(surface::Tile& tile) {
  const int16_t colourCount = state::profile.colourCount;
  const int16_t colour = tile.colour;
  if (colourCount == 2) {  // wire frame: the outline in the tile's colour and nothing else
    DrawOutline(tile, colour);
    return;
  }
  const auto boundary = static_cast<int16_t>(colourCount - 1);
  DrawOutline(tile, boundary);
  if (CheckFillSeed(tile)) {
    // Clearing to the background first lets the colour fill pass over pixels that already held
    // the tile's colour (a farther tile's).
    screen::SetPixel({tile.centreX, tile.centreY}, kBackground);
    screen::FloodFill(kBackground, boundary);
    screen::FloodFill(colour, boundary);
  }
  const int16_t outlineAttribute = BordersOn() ? kBackground : colour;
  DrawOutline(tile, outlineAttribute);
}

bool CheckFillSeed(surface::Tile& tile) {
  const auto boundary = static_cast<int16_t>(state::profile.colourCount - 1);
  const float centreX = SeedCoordinate(tile.cornerX[1], tile.cornerX[2], tile.cornerX[3]);
  const float centreY = SeedCoordinate(tile.cornerY[1], tile.cornerY[2], tile.cornerY[3]);
  tile.centreX = centreX;
  tile.centreY = centreY;
  if (screen::ReadPixel(centreX, centreY) == boundary) return false;

  float yHigh = tile.cornerY[0];
  float yLow = tile.cornerY[0];
  for (int k = 1; k < 4; ++k) {
    const float y = tile.cornerY[k];
    if (y > yHigh) yHigh = y;
    if (y < yLow) yLow = y;
  }
  const int16_t row = PixelRow(centreY);
  const int16_t rowTop = PixelRow(yHigh);  // rows grow downward
  const int16_t rowBottom = PixelRow(yLow);

  const auto boundaryAt = [&](int16_t pixelRow) {
    const float y = screen::PixelToWorld(static_cast<float>(pixelRow), screen::Axis::Y);
    return screen::ReadPixel(centreX, y) == boundary;
  };
  int16_t up = row;
  int16_t down = row;
  bool foundUp = false;
  bool foundDown = false;
  for (;;) {
    up = static_cast<int16_t>(up - 1);
    down = static_cast<int16_t>(down + 1);
    if (!foundUp && boundaryAt(up)) foundUp = true;
    if (!foundDown && boundaryAt(down)) foundDown = true;
    if (foundUp && foundDown) return true;
    if (down > rowBottom && up < rowTop) return false;
  }
}

}  // namespace render
