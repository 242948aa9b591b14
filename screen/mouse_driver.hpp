// The machine's own mouse driver, answering software interrupt 0x33: pointer position in the
// current mode's virtual coordinates and the buttons, moved only by the host's input.
#pragma once

#include <cstdint>

#include "screen/interrupts.hpp"

namespace screen {

// The driver's coordinate range in a display mode: x 0..width-1, y 0..height-1, and the step
// in which x moves (2 in the 320-pixel modes, 16 in 40-column text).
struct VirtualRange {
  int16_t width = 640, height = 200, stepX = 1;
};

constexpr VirtualRange VirtualRangeOf(int mode, int textColumns, int textRows) {
  switch (mode) {
    case 0:
      return {640, static_cast<int16_t>(8 * textRows),
              static_cast<int16_t>(textColumns == 40 ? 16 : 1)};
    case 1:
    case 7:
    case 13: return {640, 200, 2};
    case 2:
    case 8: return {640, 200, 1};
    case 9:
    case 10: return {640, 350, 1};
    case 11:
    case 12: return {640, 480, 1};
    case 3: return {720, 348, 1};
    default: return {640, 200, 1};
  }
}

inline constexpr int16_t kMouseButtons = 3;
inline constexpr int16_t kMouseDriverVersion = 0x0805;  // major 8, minor digits 0 and 5
inline constexpr int16_t kMouseDriverType = 0x0400;     // PS/2 pointing device, no IRQ line
inline constexpr int16_t kDefaultScreenMask = 0x77FF;   // text pointer: keep the character,
inline constexpr int16_t kDefaultCursorMask = 0x7700;   // invert its colours
// Bytes of driver state that functions 0x16 and 0x17 save and restore.
inline constexpr int16_t kMouseStateBytes = 38;

struct MouseDriver {
  bool installed = true;
  bool enabled = true;  // functions 0x1F/0x20; a disabled driver ignores motion
  VirtualRange range;
  double x = 320, y = 100;  // exact pointer place, fractions carried from host motion
  int16_t buttons = 0;      // bit 0 left, bit 1 right, bit 2 middle
  int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;  // limits set by functions 7 and 8
  int16_t shownCount = -1;  // the driver's pointer-visibility counter (shown when 0)
  // The text pointer (function 0x0A): 0 software masks, 1 hardware cursor scan lines.
  int16_t cursorType = 0;
  int16_t screenMask = kDefaultScreenMask, cursorMask = kDefaultCursorMask;
  // The exclusion area (function 0x10): the pointer is hidden while inside it.
  bool excluding = false;
  int16_t excludeLeft = 0, excludeTop = 0, excludeRight = 0, excludeBottom = 0;
};

// Puts the driver in its power-on state for a start-up screen, pointer at its centre.
void ResetMouseDriver(MouseDriver& driver, bool installed, VirtualRange startRange);
// The host's pointer moved by (dx, dy) virtual pixels.
void MouseMotion(MouseDriver& driver, double dx, double dy);
// A button (0 left, 1 right, 2 middle) went down or up.
void MouseButton(MouseDriver& driver, int button, bool down);
// The display switched mode: the range changes, the pointer keeps its place, clamped.
void MouseModeChanged(MouseDriver& driver, VirtualRange range);

// Answers one call of interrupt 0x33 (function in ax) with the registers changed in place, as
// the standard driver interface defines them; unknown functions leave the registers alone.
void MouseInterrupt(MouseDriver& driver, RegisterRecordX& registers);
// The pointer's place as function 3 reports it: x in steps of the range's stepX.
int16_t ReportedX(const MouseDriver& driver);
int16_t ReportedY(const MouseDriver& driver);
// Whether the pointer would be drawn: shown by its counter and outside any exclusion area.
bool PointerVisible(const MouseDriver& driver);

}  // namespace screen
