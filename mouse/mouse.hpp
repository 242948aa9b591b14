// The MOUSE module: routines over the mouse driver reached by software interrupt 0x33.
#pragma once

#include <cstdint>

namespace mouse {

// Puts the module's state (register records, cursorShown, heldButtons, save areas) back to its
// start values.
void ResetMouseModule();

}  // namespace mouse
