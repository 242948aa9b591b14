// Mode profiles: colours on screen and length of the colour list for each picture mode.
#pragma once

#include <cstdint>

namespace driver {

// Fills the shared profile for `mode`; three entries depend on probedMode.
void ApplyModeProfile(int16_t mode);

}  // namespace driver
