// The scene settings check: every setting wrapped into its range, the picture's mode taken from
// the modes the adapter offers, its profile, the animation's pace and the random seed.
//
// Nothing steps the settings here: a step amount added before each range test would always be
// zero, and a border toggle tested before the profile sets colourCount could never fire, so the
// settings and borderFlag come out exactly as they would with both.
#include "driver/settings.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "driver/profiles.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace driver {

namespace {

constexpr float kSlowFrameDelay = 0.3F;     // mode 1: the colour sets alternate slowly
constexpr float kNormalFrameDelay = 0.05F;  // modes 7, 8, 9, 12

// The thickness rounded down to a whole number, held to what an int16 can take.
int16_t WholeThickness(float value) {
  const double whole = std::floor(static_cast<double>(value));
  if (whole > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (!(whole >= std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(whole);
}

// A mode number as upper-case hexadecimal digits without leading zeros (10 gives "A").
std::string HexDigits(int16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto rest = static_cast<uint16_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[rest % 16U]);
    rest = static_cast<uint16_t>(rest / 16U);
  } while (rest != 0);
  return text;
}

// The value of one hexadecimal digit; 0 for anything else.
int16_t HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<int16_t>(digit - '0');
  if (digit >= 'A' && digit <= 'F') return static_cast<int16_t>(digit - 'A' + 10);
  return 0;
}

// The picture's mode: the given mode where availableModes lists it, else the last listed one.
int16_t ListedMode(int16_t mode) {
  if (state::availableModes.empty()) return mode;  // nothing to choose from: keep the mode
  const std::size_t found = state::availableModes.find(HexDigits(mode));
  auto position = static_cast<int16_t>(found == std::string::npos ? 0 : found + 1);
  const auto length = static_cast<int16_t>(state::availableModes.size());
  WrapSetting(position, 1, length);
  return HexValue(state::availableModes[static_cast<std::size_t>(position - 1)]);
}

// Seconds to wait between rotation steps in `mode`.
float FrameDelayFor(int16_t mode) {
  switch (mode) {
    case 1: return kSlowFrameDelay;
    case 2:
    case 3:
    case 10:
    case 11:
    case 13: return 0.0F;
    default: return kNormalFrameDelay;
  }
}

}  // namespace

int16_t WrapSetting(int16_t& value, int16_t minimum, int16_t maximum) {
  if (value > maximum) value = minimum;
  if (value < minimum) value = maximum;
  return value;
}

void NormaliseSettings() {
  int16_t whole = WholeThickness(state::thickness);
  state::thickness = static_cast<float>(WrapSetting(whole, 1, 9));
  WrapSetting(state::panels, 6, 20);
  WrapSetting(state::sections, 6, 20);
  WrapSetting(state::tiltDegrees, 0, 345);
  WrapSetting(state::rotationDegrees, 0, 345);
  state::profile.mode = ListedMode(state::profile.mode);
  ApplyModeProfile(state::profile.mode);
  state::frameDelay = FrameDelayFor(state::profile.mode);
  screen::SeedRandom(screen::ClockSeconds());
}

}  // namespace driver
