// Stand-in status line until the real one lands.
#include "driver/status.hpp"

namespace driver {

void ShowStatus(std::string_view message) { (void)message; }
void ShowTileNumbers(int16_t first, int16_t second) {
  (void)first;
  (void)second;
}

}  // namespace driver
