// Mode profiles: for each picture mode, the attributes on screen at once and the length of the
// colour list the animation cycles through. Three entries depend on the probed adapter.
#include "driver/profiles.hpp"

#include <array>

#include "state/state.hpp"

namespace driver {

namespace {

// How an entry depends on the mode the display probe found.
enum class ProbeRule : uint8_t {
  None,
  NoPaletteOnCgaClass,  // paletteSize 0 when probedMode is 1 or 13 (no palette in modes 1, 2)
  FourColoursOnEga64,   // colourCount 4 when probedMode is 8 (mode 9 with 64 KB)
};

struct ProfileEntry {
  int16_t mode;
  int16_t paletteSize;
  int16_t colourCount;
  ProbeRule rule;
};

constexpr std::array<ProfileEntry, 10> kProfiles{{
    {1, 16, 4, ProbeRule::NoPaletteOnCgaClass},
    {2, 16, 2, ProbeRule::NoPaletteOnCgaClass},
    {3, 0, 2, ProbeRule::None},
    {7, 16, 16, ProbeRule::None},
    {8, 16, 16, ProbeRule::None},
    {9, 64, 16, ProbeRule::FourColoursOnEga64},
    {10, 0, 2, ProbeRule::None},
    {11, 216, 2, ProbeRule::None},
    {12, 216, 16, ProbeRule::None},
    {13, 216, 256, ProbeRule::None},
}};

}  // namespace

void ApplyModeProfile(int16_t mode) {
  for (const ProfileEntry& entry : kProfiles) {
    if (entry.mode != mode) continue;
    const int16_t probed = state::probedMode;
    state::ModeProfile chosen{mode, entry.paletteSize, entry.colourCount};
    if (entry.rule == ProbeRule::NoPaletteOnCgaClass && (probed == 1 || probed == 13))
      chosen.paletteSize = 0;
    if (entry.rule == ProbeRule::FourColoursOnEga64 && probed == 8) chosen.colourCount = 4;
    state::profile = chosen;
    return;
  }
  // Only listed modes reach here; any other keeps its number and a palette that never changes.
  state::profile = {mode, 0, 2};
}

}  // namespace driver
