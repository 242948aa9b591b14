// Stand-in settings check until the real one lands.
#include "driver/settings.hpp"

#include "driver/profiles.hpp"
#include "driver/state.hpp"
#include "screen/services.hpp"

namespace driver {

int16_t WrapSetting(int16_t& value, int16_t minimum, int16_t maximum) {
  if (value > maximum) value = minimum;
  if (value < minimum) value = maximum;
  return value;
}

void NormaliseSettings() {
  ApplyModeProfile(profile.mode);
  frameDelay = 0.05F;
  screen::SeedRandom(screen::ClockSeconds());
}

}  // namespace driver
