// The window's own geometry: the size it opens at.
#pragma once

#include "host/kit/picture/layout.hpp"

namespace host::window {

// Room left round the window on the desktop for a window manager's frame (its title bar and
// borders), which is unknown until the window is up.
inline constexpr int kFrameAllowanceWidth = 8;
inline constexpr int kFrameAllowanceHeight = 48;
// The smallest window, in units of 4 x 3 pixels (160 x 120).
inline constexpr int kSmallestWindowUnits = 40;
inline constexpr FrameSize kSmallestWindow{4 * kSmallestWindowUnits, 3 * kSmallestWindowUnits};

// The window's first size on a screen whose usable area is `usableWidth` x `usableHeight`: the
// largest whole multiple of 640 x 480, 2 or more, that fits with a frame round it, so that every
// pixel of a 640 x 480 picture is an even block and those of the others as even as a 4:3 frame
// lets them be; where none fits, the largest 4:3 size within three quarters of the area's width
// and of its height, at least 640 x 480; on a screen smaller than 640 x 480, the largest 4:3
// size it holds whole (at least kSmallestWindow).
FrameSize FirstWindowSize(int usableWidth, int usableHeight);

}  // namespace host::window
