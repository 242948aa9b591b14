// Stand-in probe until the real one lands: VGA's answer.
#include "driver/probe.hpp"

#include "driver/state.hpp"
#include "screen/services.hpp"

namespace driver {

void ProbeDisplay() {
  startTextRows = 25;
  probedMode = 12;
  availableModes = "12789BCD";
  screen::SetScreenMode(0, 0);
  screen::SetTextSize(80, 25);
}

}  // namespace driver
