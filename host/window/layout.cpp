// The window's first size.
#include "host/window/layout.hpp"

#include <algorithm>

namespace host::window {

FrameSize FirstWindowSize(int usableWidth, int usableHeight) {
  const int multiple = std::min((usableWidth - kFrameAllowanceWidth) / 640,
                                (usableHeight - kFrameAllowanceHeight) / 480);
  if (multiple >= 2) return {640 * multiple, 480 * multiple};
  const int units = std::min(usableWidth * 3 / 4 / 4, usableHeight * 3 / 4 / 3);  // of 4 x 3 pixels
  if (units >= 160) return {4 * units, 3 * units};
  if (usableWidth >= 640 && usableHeight >= 480) return {640, 480};
  // A screen smaller than the picture: the largest 4:3 window it holds whole, at least the
  // window's smallest size.
  const int fitting = std::max(std::min(usableWidth / 4, usableHeight / 3), kSmallestWindowUnits);
  return {4 * fitting, 3 * fitting};
}

}  // namespace host::window
