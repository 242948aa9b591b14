// Where the picture goes on a frontend's surface and how big its parts are: the 4:3 frame (or
// whole-number multiples), the text screen's size and pointer motion in the driver's units (the
// blink clock is in host/kit/input/clock.hpp). Pure functions, free of SDL, checked without a
// display.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kit/cli/options.hpp"
#include "screen/adapters.hpp"

namespace host {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle around `areas`, empty when there are none.
Rect Bounds(const std::vector<Rect>& areas);

// The place of a `sourceWidth` x `sourceHeight` picture in a window, centred, the rest black;
// empty when the window or the source has no area. Sharp: the largest 4:3 frame that fits (the
// scaler gives its pixels even sizes). Integer: every source pixel a whole number of window
// pixels on each axis, the pair of whole numbers that comes nearest 4:3 and, among those
// equally near, the largest that fits; at least 1 x 1.
Rect PictureRect(int sourceWidth, int sourceHeight, int windowWidth, int windowHeight,
                 Scaling scaling = Scaling::Sharp);

struct FrameSize {
  int width = 0, height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The pixels the text screen spans: its columns of the adapter's cells across, its scan lines
// down (screen::TextCellOf, screen::TextScanLinesOf).
FrameSize TextFrameSize(screen::Adapter adapter, int columns, int rows);

struct Motion {
  double dx = 0, dy = 0;
};

// Pointer motion of (dx, dy) window pixels in the mouse driver's virtual pixels: the displayed
// picture `picture` spans the whole virtual range.
Motion VirtualMotion(int dx, int dy, const Rect& picture, int virtualWidth, int virtualHeight);

}  // namespace host
