// The MOUSE module: each routine fills the register record, raises interrupt 0x33 (or 0x21 for
// the vector read) and turns the registers that come back into int16 results.
#include "mouse/mouse.hpp"

#include <cmath>
#include <initializer_list>

namespace mouse {

namespace {

constexpr int16_t kMouseInterrupt = 0x33;
constexpr int16_t kSystemInterrupt = 0x21;
constexpr int16_t kReadVector33 = 0x3533;  // ah = 0x35 (read a vector), al = 0x33
constexpr int16_t kHighestCell = 4096;     // the last cell whose pixel (c x 8 - 8) fits an int16

enum Function : int16_t {
  kReset = 0x00,
  kShow = 0x01,
  kHide = 0x02,
  kReadState = 0x03,
  kSetPosition = 0x04,
  kHorizontalLimits = 0x07,
  kVerticalLimits = 0x08,
  kTextPointer = 0x0A,
  kExclusionArea = 0x10,
  kStateSize = 0x15,
  kSaveState = 0x16,
  kRestoreState = 0x17,
  kEnable = 0x20,
  kSoftwareReset = 0x21,
  kVersion = 0x24,
};

constexpr int16_t kLeftBit = 1, kRightBit = 2, kMiddleBit = 4;

// Raises interrupt 0x33 with `function` in ax and the rest of mouseIn as earlier calls left it.
void CallDriver(int16_t function) {
  mouseIn.ax = function;
  screen::CallInterrupt(kMouseInterrupt, mouseIn, mouseOut);
}

// The same through the records that carry segments.
void CallDriverX(int16_t function) {
  mouseInX.ax = function;
  screen::CallInterruptX(kMouseInterrupt, mouseInX, mouseOutX);
}

// Whether the values can go to the driver: in cell form every one must be a cell from 1 up
// (and low enough that its pixel is still an int16).
bool Sendable(std::initializer_list<int16_t> values, int16_t inCells) {
  if (inCells == 0) return true;
  for (int16_t value : values)
    if (value < 1 || value > kHighestCell) return false;
  return true;
}

// A value as the driver takes it: cell c is pixel c x 8 - 8; pixels pass unchanged.
int16_t ToDriver(int16_t value, int16_t inCells) {
  return inCells == 0 ? value : static_cast<int16_t>(value * 8 - 8);
}

// The nearest whole number, a value exactly halfway going to the even neighbour.
double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5) return below + 1;
  if (rest < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// A value as the driver gave it, in cells (the nearest whole number to p / 8 + 1) or pixels.
int16_t FromDriver(int16_t pixel, int16_t inCells) {
  if (inCells == 0) return pixel;
  return static_cast<int16_t>(RoundHalfEven(pixel / 8.0 + 1.0));
}

// Button bits as (left, middle, right) outputs of 1 or 0.
void SplitButtons(int16_t bits, int16_t& left, int16_t& middle, int16_t& right) {
  left = (bits & kLeftBit) != 0 ? 1 : 0;
  middle = (bits & kMiddleBit) != 0 ? 1 : 0;
  right = (bits & kRightBit) != 0 ? 1 : 0;
}

// Request 2 or 4: size the area for the driver's state, then have the driver save into it
// from element 1 on.
void SaveDriverState(screen::Array<int16_t>& area) {
  CallDriver(kStateSize);
  const int32_t size = mouseOut.bx;
  area.Dimension(size + 1, "MouseDriverControl");
  const screen::FarAddress at = screen::AddressOf(area, 1);
  mouseInX.es = at.segment;
  mouseInX.dx = at.offset;
  CallDriverX(kSaveState);
}

// Request 3 or 5: have the driver restore its state from element 1 of the area.
void RestoreDriverState(screen::Array<int16_t>& area) {
  const screen::FarAddress at = screen::AddressOf(area, 1);
  mouseInX.es = at.segment;
  mouseInX.dx = at.offset;
  CallDriverX(kRestoreState);
}

}  // namespace

void ResetMouseModule() {
  mouseIn = {};
  mouseOut = {};
  mouseInX = {};
  mouseOutX = {};
  cursorShown = 0;
  heldButtons = 0;
  saveAreaA.Discard();
  saveAreaB.Discard();
}

void ReadMouseClicks(int16_t& left, int16_t& middle, int16_t& right) {
  left = 0;
  middle = 0;
  right = 0;
  CallDriver(kReadState);
  const int16_t current = mouseOut.bx;
  if (current != 0) heldButtons = current;
  if (heldButtons == current) return;  // buttons still down, or nothing was down before
  SplitButtons(heldButtons, left, middle, right);
  heldButtons = 0;
}

void SetMouseTextCursor(int16_t foreground, int16_t background, int16_t character) {
  if (background > 7 || foreground > 15 || character > 255) return;
  mouseIn.bx = 0;  // software pointer
  mouseIn.cx = 0;  // screen mask: the cell under the pointer is replaced whole
  mouseIn.dx = static_cast<int16_t>(background * 4096 + foreground * 256 + character);
  CallDriver(kTextPointer);
}

void SetMouseExclusionArea(int16_t top, int16_t left, int16_t bottom, int16_t right,
                           int16_t inCells) {
  if (!Sendable({top, left, bottom, right}, inCells)) return;
  mouseIn.cx = ToDriver(left, inCells);
  mouseIn.dx = ToDriver(top, inCells);
  mouseIn.si = ToDriver(right, inCells);
  mouseIn.di = ToDriver(bottom, inCells);
  CallDriver(kExclusionArea);
  cursorShown = 0;  // the driver may hide the pointer: the next ShowMouseCursor(1) asks again
}

void SetMouseLimits(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t inCells) {
  if (!Sendable({top, left, bottom, right}, inCells)) return;
  mouseIn.cx = ToDriver(top, inCells);
  mouseIn.dx = ToDriver(bottom, inCells);
  CallDriver(kVerticalLimits);
  mouseIn.cx = ToDriver(left, inCells);
  mouseIn.dx = ToDriver(right, inCells);
  CallDriver(kHorizontalLimits);
}

void SetMousePosition(int16_t row, int16_t column, int16_t inCells) {
  if (!Sendable({row, column}, inCells)) return;
  mouseIn.cx = ToDriver(column, inCells);
  mouseIn.dx = ToDriver(row, inCells);
  CallDriver(kSetPosition);
}

void ReadMousePosition(int16_t& row, int16_t& column, int16_t inCells) {
  CallDriver(kReadState);
  row = FromDriver(mouseOut.dx, inCells);
  column = FromDriver(mouseOut.cx, inCells);
}

void MouseDriverControl(int16_t& request) {
  switch (request) {
    case 0:
      CallDriver(kReset);
      request = mouseOut.bx;
      cursorShown = 0;
      break;
    case 1:
      CallDriver(kSoftwareReset);
      request = mouseOut.bx;
      cursorShown = 0;
      break;
    case 2: SaveDriverState(saveAreaA); break;
    case 3: RestoreDriverState(saveAreaA); break;
    case 4: SaveDriverState(saveAreaB); break;
    case 5: RestoreDriverState(saveAreaB); break;
    default: break;
  }
}

void ReadMouseButtons(int16_t& left, int16_t& middle, int16_t& right) {
  left = 0;
  middle = 0;
  right = 0;
  CallDriver(kReadState);
  SplitButtons(mouseOut.bx, left, middle, right);
}

void MouseDriverPresent(int16_t& present) {
  mouseInX.ax = kReadVector33;
  screen::CallInterruptX(kSystemInterrupt, mouseInX, mouseOutX);
  if (mouseOutX.es == 0) {
    present = 0;
    return;
  }
  present = 1;
  CallDriver(kEnable);
}

void MouseVersionText(std::string& text) {
  CallDriver(kVersion);
  const auto bx = static_cast<uint16_t>(mouseOut.bx);
  const unsigned major = bx >> 8;
  const unsigned minor = bx & 0xFFU;
  text = std::to_string(major) + "." + std::to_string(minor >> 4) + std::to_string(minor & 0xFU);
}

void ShowMouseCursor(int16_t show) {
  if (show == 1 && cursorShown == 0) {
    CallDriver(kShow);
    cursorShown = 1;
  } else if (show == 0 && cursorShown == 1) {
    CallDriver(kHide);
    cursorShown = 0;
  }
}

}  // namespace mouse
