// The page's picture size: whole multiples of the 4:3 frame where they fit, else sharp 4:3.
#include "host/web/page_layout.hpp"

#include <algorithm>

namespace host::web {

namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 480;

}  // namespace

FrameSize PagePictureSize(int areaWidth, int areaHeight) {
  const int multiple = areaWidth <= 0 || areaHeight <= 0
                           ? 0
                           : std::min(areaWidth / kFrameWidth, areaHeight / kFrameHeight);
  if (multiple >= 2) return {multiple * kFrameWidth, multiple * kFrameHeight};
  const Rect sharp = PictureRect(kFrameWidth, kFrameHeight, areaWidth, areaHeight, Scaling::Sharp);
  return {sharp.width, sharp.height};
}

}  // namespace host::web
