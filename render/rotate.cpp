// One step of the colour animation (palette rotation, two-colour blinking, mode 1's colour sets)
// and the clock wait that paces it.
#include <cmath>
#include <cstdint>

#include "render/render.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace render {

namespace {

int16_t rotationOffset = 0;  // list index the highest rotated attribute took at the latest step
int16_t blinkPhase = 0;      // two-colour tiles' colour and mode 1's colour set

constexpr int16_t kStartAtRandom = -1;
constexpr int16_t kStartAtZero = 0;

// Section A: recolours attributes rotatedAttributes .. 1 from the list, one place further on.
void RotateListColours(int16_t rotateCode) {
  const state::ModeProfile& profile = state::profile;
  if (rotateCode == kStartAtRandom) {
    const double product = static_cast<double>(screen::RandomFraction()) * profile.paletteSize;
    rotationOffset = static_cast<int16_t>(std::floor(product));
  } else if (rotateCode == kStartAtZero) {
    rotationOffset = 0;
  } else {
    rotationOffset = static_cast<int16_t>(rotationOffset - 1);
  }
  const int16_t lastEntry = state::tileCount - 1 < profile.paletteSize
                                ? static_cast<int16_t>(state::tileCount - 1)
                                : static_cast<int16_t>(profile.paletteSize - 1);
  if (rotationOffset < 0 || rotationOffset >= lastEntry) rotationOffset = lastEntry;
  // Without a tile there is no list entry to use (and index -1 does not exist).
  if (lastEntry < 0) return;

  int16_t rotatedAttributes = 1;
  if (profile.colourCount != 2) {
    const auto tileColours = static_cast<int16_t>(profile.colourCount - 2);
    rotatedAttributes = tileColours < lastEntry ? tileColours : lastEntry;
  }
  int16_t entry = rotationOffset;
  for (int16_t attribute = rotatedAttributes; attribute >= 1; --attribute) {
    screen::SetPaletteEntry(attribute, state::rotationPalette[static_cast<std::size_t>(entry)]);
    entry = static_cast<int16_t>(entry - 1);
    if (entry < 0) entry = lastEntry;
  }
}

// Section B: every tile redrawn as its outline in blinkPhase.
void BlinkTiles() {
  for (int32_t k = 0; k < state::tileCount; ++k) state::tiles[k].colour = blinkPhase;
  DrawAllTiles(state::tiles, state::tileOrder);
  blinkPhase = static_cast<int16_t>((blinkPhase + 1) % 2);
}

// Section C: mode 1 without a palette alternates its two colour sets.
void AlternateColourSet() {
  screen::SelectColourSet(blinkPhase);
  blinkPhase = static_cast<int16_t>((blinkPhase + 1) % 2);
}

}  // namespace

void RotatePalette(int16_t rotateCode) {
  const state::ModeProfile& profile = state::profile;
  if (profile.paletteSize != 0) RotateListColours(rotateCode);
  if (profile.colourCount == 2) BlinkTiles();
  if (profile.mode == 1 && (state::probedMode == 1 || state::probedMode == 13))
    AlternateColourSet();
}

void ResetRotation() {
  rotationOffset = 0;
  blinkPhase = 0;
}

int16_t RotationOffset() { return rotationOffset; }

void WaitDelay(float seconds) {
  const double start = screen::ClockSeconds();
  for (;;) {
    if (static_cast<double>(screen::ClockSeconds()) - start > seconds) return;
    if (static_cast<double>(screen::ClockSeconds()) - start < 0.0) return;
  }
}

}  // namespace render
