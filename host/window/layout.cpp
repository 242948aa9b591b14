// The window's first size.
#include "host/window/layout.hpp"

#include <algorithm>

namespace host::window {

FrameSize FirstWindowSize(int usableWidth, int usableHeight) {
  const int multiple = std::min((usableWidth - kFrameAllowanceWidth) / 640,
                                (usableHeight - kFrameAllowanceHeight) / 480);
  // On 1920 x 1080 the quotients round down to 2 and 2, so the window opens at 1280 x 960.
  if (multiple >= 2) return {640 * multiple, 480 * multiple};
  // At 1366 x 768, min(256, 192) gives 768 x 576.
  const int units = std::min(usableWidth * 3 / 4 / 4, usableHeight * 3 / 4 / 3);  // of 4 x 3 pixels
  return units < 160 ? FrameSize{640, 480} : FrameSize{4 * units, 3 * units};
}

}  // namespace host::window
