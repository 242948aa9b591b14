// The window's geometry: 4:3 frame, integer scaling, character cells, motion scaling, blinking.
#include "host/window/layout.hpp"

#include <algorithm>
#include <cmath>

namespace host::window {

Rect PictureRect(int sourceWidth, int sourceHeight, int windowWidth, int windowHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
  // The tallest 4:3 frame the window holds; its height comes down to a whole multiple of the
  // source rows when the narrower frame still has a column for every source column.
  int height = std::min(windowHeight, windowWidth * 3 / 4);
  if (const int multiple = height / sourceHeight; multiple >= 1) {
    const int snapped = multiple * sourceHeight;
    if ((snapped * 4 + 1) / 3 >= sourceWidth) height = snapped;
  }
  const int width = std::min(windowWidth, (height * 4 + 1) / 3);
  if (height <= 0 || width <= 0) return {};
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

FrameSize TextFrameSize(screen::Adapter adapter, int columns, int rows) {
  const CellSize cell = TextCellSize(adapter, rows);
  int height = rows * cell.height;
  if (rows == 43) height = 350;
  return {columns * cell.width, height};
}

int GraphicsCellHeight(int height, int textRows) {
  if (textRows <= 0) return 8;
  const int cell = height / textRows;
  if (cell >= 16) return 16;
  if (cell >= 14) return 14;
  return 8;
}

Motion VirtualMotion(int dx, int dy, const Rect& picture, int virtualWidth, int virtualHeight) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  return {static_cast<double>(dx) * virtualWidth / picture.width,
          static_cast<double>(dy) * virtualHeight / picture.height};
}

FrameSize FirstWindowSize(int usableWidth, int usableHeight) {
  const int multiple = std::max(1, std::min(usableWidth * 9 / 10 / 640, usableHeight * 9 / 10 / 480));
  return {640 * multiple, 480 * multiple};
}

bool BlinkVisible(double seconds) {
  return static_cast<int64_t>(std::floor(seconds / kBlinkHalfPeriod)) % 2 == 0;
}

double NextBlinkChange(double seconds) {
  return (std::floor(seconds / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
}

}  // namespace host::window
