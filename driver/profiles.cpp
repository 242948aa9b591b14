// Stand-in profile until the table lands.
#include "driver/profiles.hpp"

#include "driver/state.hpp"

namespace driver {

void ApplyModeProfile(int16_t mode) { profile = {mode, 216, 16}; }

}  // namespace driver
