// The window's own geometry: the size it opens at.
#pragma once

#include "host/kit/layout.hpp"

namespace host::window {

// The window's first size on a screen whose usable area is `usableWidth` x `usableHeight`: the
// largest 4:3 size within three quarters of its width and of its height, at least 640 x 480.
FrameSize FirstWindowSize(int usableWidth, int usableHeight);

}  // namespace host::window
