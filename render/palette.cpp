// The rotation colour list: every display colour of the mode's family once, in the order the
// animation walks through them, and the first palette taken from it.
#include <cstdint>

#include "render/render.hpp"
#include "state/state.hpp"

namespace render {

namespace {

// Appends every sum of `weights` taken over the bits 0/1 of nested loops, the first weight in
// the outermost loop and the last in the innermost (which therefore changes fastest).
template <std::size_t N>
void AppendBitSums(const int32_t (&weights)[N], std::size_t& position) {
  for (int32_t combination = 0; combination < (1 << N); ++combination) {
    int32_t value = 0;
    for (std::size_t bit = 0; bit < N; ++bit)
      if ((combination >> (N - 1 - bit)) & 1) value += weights[bit];
    state::rotationPalette[position++] = value;
  }
}

// Six levels per component, blue outermost and red innermost.
void AppendDacLevels(std::size_t& position) {
  constexpr int32_t kLevelStep = 11;
  constexpr int32_t kTopLevel = 63;
  for (int32_t blue = 0; blue <= kTopLevel; blue += kLevelStep)
    for (int32_t green = 0; green <= kTopLevel; green += kLevelStep)
      for (int32_t red = 0; red <= kTopLevel; red += kLevelStep)
        state::rotationPalette[position++] = blue * 65536 + green * 256 + red;
}

}  // namespace

void PreparePalette() {
  const state::ModeProfile& profile = state::profile;
  if (profile.paletteSize == 0) return;
  std::size_t position = 0;
  switch (profile.mode) {
    case 1:
    case 2:
    case 7:
    case 8: {
      constexpr int32_t kColourNumberWeights[] = {2, 1, 4, 8};
      AppendBitSums(kColourNumberWeights, position);
      break;
    }
    case 9: {
      constexpr int32_t kSixBitWeights[] = {16, 8, 32, 4, 2, 1};
      AppendBitSums(kSixBitWeights, position);
      break;
    }
    case 11:
    case 12:
    case 13: AppendDacLevels(position); break;
    default: break;
  }
  if (profile.colourCount > 2) RotatePalette(-1);
}

}  // namespace render
