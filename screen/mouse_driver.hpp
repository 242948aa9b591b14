// The machine's own mouse driver, answering software interrupt 0x33: pointer position in the
// current mode's virtual coordinates and the buttons, moved only by the host's input.
#pragma once

#include <cstdint>

namespace screen {

// The driver's coordinate range in a display mode: x 0..width-1, y 0..height-1, and the step
// in which x moves (2 in the 320-pixel modes, 16 in 40-column text).
struct VirtualRange {
  int16_t width = 640, height = 200, stepX = 1;
};

constexpr VirtualRange VirtualRangeOf(int mode, int textColumns, int textRows) {
  switch (mode) {
    case 0:
      return {640, static_cast<int16_t>(8 * textRows), static_cast<int16_t>(textColumns == 40 ? 16 : 8)};
    case 1:
    case 7:
    case 13:
      return {640, 200, 2};
    case 2:
    case 8:
      return {640, 200, 1};
    case 9:
    case 10:
      return {640, 350, 1};
    case 11:
    case 12:
      return {640, 480, 1};
    case 3:
      return {720, 348, 1};
    default:
      return {640, 200, 1};
  }
}

struct MouseDriver {
  bool installed = true;
  VirtualRange range;
  double x = 320, y = 100;  // exact pointer place, fractions carried from host motion
  int16_t buttons = 0;      // bit 0 left, bit 1 right, bit 2 middle
  int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;  // limits set by functions 7 and 8
  int16_t shownCount = -1;  // the driver's pointer-visibility counter (shown when 0)
};

// Puts the driver in its power-on state for a start-up screen, pointer at its centre.
void ResetMouseDriver(MouseDriver& driver, bool installed, VirtualRange startRange);
// The host's pointer moved by (dx, dy) virtual pixels.
void MouseMotion(MouseDriver& driver, double dx, double dy);
// A button (0 left, 1 right, 2 middle) went down or up.
void MouseButton(MouseDriver& driver, int button, bool down);
// The display switched mode: the range changes, the pointer keeps its place, clamped.
void MouseModeChanged(MouseDriver& driver, VirtualRange range);

}  // namespace screen
