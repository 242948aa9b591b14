// A picture's geometry: 4:3 frame or whole-number scaling, the text screen's size, motion scaling.
#include "host/kit/picture/layout.hpp"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

Rect Centred(int width, int height, int windowWidth, int windowHeight) {
  if (height <= 0 || width <= 0) return {};
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// How far a block of `across` x `down` window pixels is from the shape 4:3 asks of one source
// pixel, in steps of 5% (so that a larger size wins over a hair's better shape).
int ShapeError(int across, int down, double wanted) {
  return static_cast<int>(std::lround(std::abs(std::log(down / (wanted * across))) / 0.05));
}

Rect WholeNumberRect(int sourceWidth, int sourceHeight, int windowWidth, int windowHeight) {
  // One source pixel at 4:3 is this many times as tall as it is wide.
  const double wanted = 3.0 * sourceWidth / (4.0 * sourceHeight);
  int bestAcross = 1, bestDown = 1, bestError = ShapeError(1, 1, wanted);
  for (int across = 1; across * sourceWidth <= windowWidth; ++across) {
    for (int down = 1; down * sourceHeight <= windowHeight; ++down) {
      const int error = ShapeError(across, down, wanted);
      const bool larger = int64_t{across} * down > int64_t{bestAcross} * bestDown;
      if (error < bestError || (error == bestError && larger)) {
        bestAcross = across;
        bestDown = down;
        bestError = error;
      }
    }
  }
  return Centred(std::min(windowWidth, bestAcross * sourceWidth),
                 std::min(windowHeight, bestDown * sourceHeight), windowWidth, windowHeight);
}

}  // namespace

Rect Bounds(const std::vector<Rect>& areas) {
  if (areas.empty()) return {};
  int left = areas[0].x, top = areas[0].y;
  int right = left + areas[0].width, bottom = top + areas[0].height;
  for (const Rect& area : areas) {
    left = std::min(left, area.x);
    top = std::min(top, area.y);
    right = std::max(right, area.x + area.width);
    bottom = std::max(bottom, area.y + area.height);
  }
  return {left, top, right - left, bottom - top};
}

Rect PictureRect(int sourceWidth, int sourceHeight, int windowWidth, int windowHeight,
                 Scaling scaling) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
  if (scaling == Scaling::Integer)
    return WholeNumberRect(sourceWidth, sourceHeight, windowWidth, windowHeight);
  // In 64 bits: a terminal may report any 32-bit size.
  const int height =
      static_cast<int>(std::min<int64_t>(windowHeight, int64_t{windowWidth} * 3 / 4));
  const int width = static_cast<int>(std::min<int64_t>(windowWidth, (int64_t{height} * 4 + 1) / 3));
  return Centred(width, height, windowWidth, windowHeight);
}

FrameSize TextFrameSize(screen::Adapter adapter, int columns, int rows) {
  return {columns * screen::TextCellOf(adapter, rows).width,
          screen::TextScanLinesOf(adapter, rows)};
}

Motion VirtualMotion(int dx, int dy, const Rect& picture, int virtualWidth, int virtualHeight) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  return {static_cast<double>(dx) * virtualWidth / picture.width,
          static_cast<double>(dy) * virtualHeight / picture.height};
}

}  // namespace host
