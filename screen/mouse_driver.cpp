// The machine's mouse driver: pointer place and buttons (interrupt functions come with the
// mouse module).
#include "screen/mouse_driver.hpp"

#include <algorithm>

namespace screen {

void ResetMouseDriver(MouseDriver& driver, bool installed, VirtualRange startRange) {
  driver = MouseDriver{};
  driver.installed = installed;
  driver.range = startRange;
  driver.minX = 0;
  driver.maxX = static_cast<int16_t>(startRange.width - 1);
  driver.minY = 0;
  driver.maxY = static_cast<int16_t>(startRange.height - 1);
  driver.x = startRange.width / 2;
  driver.y = startRange.height / 2;
}

void MouseMotion(MouseDriver& driver, double dx, double dy) {
  driver.x = std::clamp(driver.x + dx, static_cast<double>(driver.minX), static_cast<double>(driver.maxX));
  driver.y = std::clamp(driver.y + dy, static_cast<double>(driver.minY), static_cast<double>(driver.maxY));
}

void MouseButton(MouseDriver& driver, int button, bool down) {
  const auto bit = static_cast<int16_t>(1 << button);
  driver.buttons = static_cast<int16_t>(down ? (driver.buttons | bit) : (driver.buttons & ~bit));
}

void MouseModeChanged(MouseDriver& driver, VirtualRange range) {
  driver.range = range;
  driver.minX = 0;
  driver.maxX = static_cast<int16_t>(range.width - 1);
  driver.minY = 0;
  driver.maxY = static_cast<int16_t>(range.height - 1);
  MouseMotion(driver, 0, 0);
}

}  // namespace screen
