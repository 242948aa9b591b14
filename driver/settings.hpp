// The scene settings check: ranges, the picture's mode and profile, the pace, the random seed.
#pragma once

#include <cstdint>

namespace driver {

// A value above the range becomes its minimum, one below it its maximum; updated and returned.
int16_t WrapSetting(int16_t& value, int16_t minimum, int16_t maximum);

// Brings every scene setting into range, chooses the mode, applies its profile, sets frameDelay
// and seeds the random numbers from the clock.
void NormaliseSettings();

}  // namespace driver
