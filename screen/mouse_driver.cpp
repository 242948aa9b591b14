// The machine's mouse driver: pointer place and buttons from the host's input, and the answers
// to interrupt 0x33's functions in the current mode's virtual coordinates.
#include "screen/mouse_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace screen {

namespace {

// The middle of the pointer's range along one axis, a whole virtual pixel as the driver puts it.
constexpr int Middle(int length) { return length / 2; }

constexpr int16_t kStateSignature = 0x4D44;
// The 38-byte saved block holds 19 words, which must match the list in StateWords and the indices
// 0 to 18 in RestoreState.
constexpr int kStateWords = kMouseStateBytes / 2;

// Whole-number part and fraction (in 1/65536) of a pointer coordinate, for the saved state.
int16_t WholeOf(double value) { return static_cast<int16_t>(std::floor(value)); }
// Flooring keeps the fraction non-negative even left of zero: -0.25 splits into whole -1 and
// fraction 49152, and FromParts adds them back as -1 + 0.75.
int16_t FractionOf(double value) {
  const double fraction = value - std::floor(value);
  return static_cast<int16_t>(static_cast<uint16_t>(std::floor(fraction * 65536.0)));
}
double FromParts(int16_t whole, int16_t fraction) {
  return whole + static_cast<uint16_t>(fraction) / 65536.0;
}

// std::clamp needs min <= max, so functions 7 and 8 and RestoreState order each pair before
// calling this. Both limits are inclusive.
void ClampToLimits(MouseDriver& driver) {
  driver.x =
      std::clamp(driver.x, static_cast<double>(driver.minX), static_cast<double>(driver.maxX));
  driver.y =
      std::clamp(driver.y, static_cast<double>(driver.minY), static_cast<double>(driver.maxY));
}

void FullRangeLimits(MouseDriver& driver) {
  driver.minX = 0;
  driver.maxX = static_cast<int16_t>(driver.range.width - 1);
  driver.minY = 0;
  driver.maxY = static_cast<int16_t>(driver.range.height - 1);
}

// Function 0 and 0x21: the driver's software state back to its defaults for the current mode.
void SoftwareReset(MouseDriver& driver, RegisterRecordX& registers) {
  // Starting from a fresh driver resets whatever is not copied over: the pointer is hidden again
  // (counter -1), the exclusion area is dropped and motion is enabled. The range must be carried
  // across before the limits and centre are derived from it.
  MouseDriver fresh;
  fresh.installed = driver.installed;
  fresh.range = driver.range;
  fresh.buttons = driver.buttons;  // the buttons are the hardware's, not the driver's
  driver = fresh;
  FullRangeLimits(driver);
  driver.x = Middle(driver.range.width);
  driver.y = Middle(driver.range.height);
  registers.ax = -1;  // 0xFFFF: a driver is installed
  registers.bx = kMouseButtons;
}

// The order here is the block's layout, read back by index in RestoreState, so a field added or
// moved must change in both. Buttons, range and the installed flag are left out and survive a
// restore.
std::array<int16_t, kStateWords> StateWords(const MouseDriver& driver) {
  return {kStateSignature,
          WholeOf(driver.x),
          FractionOf(driver.x),
          WholeOf(driver.y),
          FractionOf(driver.y),
          driver.minX,
          driver.maxX,
          driver.minY,
          driver.maxY,
          driver.shownCount,
          driver.cursorType,
          driver.screenMask,
          driver.cursorMask,
          static_cast<int16_t>(driver.excluding ? 1 : 0),
          driver.excludeLeft,
          driver.excludeTop,
          driver.excludeRight,
          driver.excludeBottom,
          static_cast<int16_t>(driver.enabled ? 1 : 0)};
}

void SaveState(const MouseDriver& driver, FarAddress at) {
  std::array<uint8_t, kMouseStateBytes> bytes{};
  const auto words = StateWords(driver);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto word = static_cast<uint16_t>(words[i]);
    bytes[2 * i] = static_cast<uint8_t>(word & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  WriteMemory(at, bytes);  // an address that names no memory is ignored
}

// Restores a state saved by function 0x16; memory that holds no saved state changes nothing.
void RestoreState(MouseDriver& driver, FarAddress at) {
  std::array<uint8_t, kMouseStateBytes> bytes{};
  if (!ReadMemory(at, bytes)) return;
  std::array<int16_t, kStateWords> w{};
  for (std::size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  if (w[0] != kStateSignature) return;
  driver.x = FromParts(w[1], w[2]);
  driver.y = FromParts(w[3], w[4]);
  driver.minX = std::min(w[5], w[6]);
  driver.maxX = std::max(w[5], w[6]);
  driver.minY = std::min(w[7], w[8]);
  driver.maxY = std::max(w[7], w[8]);
  // A counter above 0 would need extra hides before the pointer vanished, so a restored one is
  // capped at 0.
  driver.shownCount = std::min<int16_t>(w[9], 0);
  driver.cursorType = w[10];
  driver.screenMask = w[11];
  driver.cursorMask = w[12];
  driver.excluding = w[13] != 0;
  driver.excludeLeft = w[14];
  driver.excludeTop = w[15];
  driver.excludeRight = w[16];
  driver.excludeBottom = w[17];
  driver.enabled = w[18] != 0;
  // Clamping comes last because it uses the limits just restored.
  ClampToLimits(driver);
}

}  // namespace

// Unlike SoftwareReset, this also forgets held buttons and takes the installed flag from the
// caller. A 640-wide range gives x limits 0 to 639 and x = 320.
void ResetMouseDriver(MouseDriver& driver, bool installed, VirtualRange startRange) {
  driver = MouseDriver{};
  driver.installed = installed;
  driver.range = startRange;
  FullRangeLimits(driver);
  driver.x = Middle(startRange.width);
  driver.y = Middle(startRange.height);
}

void MouseMotion(MouseDriver& driver, double dx, double dy) {
  // Motion while disabled is lost, not queued; button changes are still recorded.
  if (!driver.enabled) return;
  driver.x += dx;
  driver.y += dy;
  ClampToLimits(driver);
}

void MouseButton(MouseDriver& driver, int button, bool down) {
  if (button < 0 || button > 2) return;
  // Each button owns one bit: with left held (1), pressing middle gives 1 | 4 = 5, and releasing
  // left leaves 4.
  const auto bit = static_cast<int16_t>(1 << button);
  driver.buttons = static_cast<int16_t>(down ? (driver.buttons | bit) : (driver.buttons & ~bit));
}

// Limits set by functions 7 and 8 are replaced by the new mode's full range. Going from 480 rows
// to 200, a pointer at y = 400 lands on 199.
void MouseModeChanged(MouseDriver& driver, VirtualRange range) {
  driver.range = range;
  FullRangeLimits(driver);
  ClampToLimits(driver);
}

int16_t ReportedX(const MouseDriver& driver) {
  const int whole = static_cast<int>(std::floor(driver.x));
  const int step = std::max<int>(driver.range.stepX, 1);
  // Rounds down to a multiple of step, also for negative places: 37 in steps of 16 gives 32, and
  // -3 in steps of 2 gives -4. driver.x itself is not rounded, so small motions still add up.
  const int stepped = whole - (((whole % step) + step) % step);
  return static_cast<int16_t>(stepped);
}

int16_t ReportedY(const MouseDriver& driver) { return static_cast<int16_t>(std::floor(driver.y)); }

bool PointerVisible(const MouseDriver& driver) {
  if (driver.shownCount < 0) return false;
  if (!driver.excluding) return true;
  // Tests the reported place, so in a stepped mode x is compared after rounding down; the area's
  // edges count as inside.
  const int x = ReportedX(driver), y = ReportedY(driver);
  const bool inside = x >= driver.excludeLeft && x <= driver.excludeRight &&
                      y >= driver.excludeTop && y <= driver.excludeBottom;
  return !inside;
}

void MouseInterrupt(MouseDriver& driver, RegisterRecordX& registers) {
  switch (static_cast<uint16_t>(registers.ax)) {
    case 0x00:
    case 0x21: SoftwareReset(driver, registers); break;
    case 0x01:  // show: the counter climbs back towards 0; an exclusion area ends
      // Hides nest: after two of them from 0 the counter is -2, and a single show still leaves the
      // pointer hidden.
      if (driver.shownCount < 0) ++driver.shownCount;
      driver.excluding = false;
      break;
    case 0x02:  // hide
      if (driver.shownCount > INT16_MIN) --driver.shownCount;
      break;
    case 0x03:
      registers.bx = driver.buttons;
      registers.cx = ReportedX(driver);
      registers.dx = ReportedY(driver);
      break;
    case 0x04:
      driver.x = registers.cx;
      driver.y = registers.dx;
      ClampToLimits(driver);
      break;
    case 0x07:
      // Either order is accepted: cx = 200, dx = 100 gives limits 100 to 200. A pointer outside
      // them moves to the nearest edge at once.
      driver.minX = std::min(registers.cx, registers.dx);
      driver.maxX = std::max(registers.cx, registers.dx);
      ClampToLimits(driver);
      break;
    case 0x08:
      driver.minY = std::min(registers.cx, registers.dx);
      driver.maxY = std::max(registers.cx, registers.dx);
      ClampToLimits(driver);
      break;
    case 0x0A:
      driver.cursorType = registers.bx;
      driver.screenMask = registers.cx;
      driver.cursorMask = registers.dx;
      break;
    case 0x10:
      // Stays in force until function 1 or a reset ends it or a restored state replaces it; a mode
      // change leaves it.
      driver.excluding = true;
      driver.excludeLeft = std::min(registers.cx, registers.si);
      driver.excludeRight = std::max(registers.cx, registers.si);
      driver.excludeTop = std::min(registers.dx, registers.di);
      driver.excludeBottom = std::max(registers.dx, registers.di);
      break;
    case 0x15: registers.bx = kMouseStateBytes; break;
    case 0x16: SaveState(driver, {registers.es, registers.dx}); break;
    case 0x17: RestoreState(driver, {registers.es, registers.dx}); break;
    case 0x1F:
      driver.enabled = false;
      registers.ax = 0x1F;
      break;
    case 0x20: driver.enabled = true; break;
    case 0x24:
      registers.bx = kMouseDriverVersion;
      registers.cx = kMouseDriverType;
      break;
    default: break;
  }
}

}  // namespace screen
