// Display probing: the start-up text rows and the best graphics mode the adapter accepts.
#pragma once

namespace driver {

// Sets startTextRows, probedMode and availableModes and leaves text mode 0, 80 x 25; does not
// return when no graphics mode works.
void ProbeDisplay();

}  // namespace driver
