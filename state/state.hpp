// The program's shared state: scene settings, tile storage, mode profile and the values the
// display probe and the settings check hand on. It lives for the whole run, below the surface,
// the drawing and the main sequence alike, so that each reads and writes it without including
// the others.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mouse/activity.hpp"
#include "screen/memory.hpp"
#include "surface/tile.hpp"

namespace state {

struct ModeProfile {
  int16_t mode = 0;         // display mode of the picture
  int16_t paletteSize = 0;  // colour values the animation cycles through; 0: palette never changed
  int16_t colourCount = 0;  // attributes on the screen at once
};

inline constexpr std::size_t kRotationPaletteRoom = 301;

inline int16_t panels = 8;
inline int16_t sections = 14;
inline float thickness = 3.0F;
inline int16_t tiltDegrees = 60;
inline int16_t rotationDegrees = 165;
inline std::string borderFlag = "YES";  // exactly three characters, blank-padded
inline int16_t tileCount = 0;
inline screen::Array<surface::Tile> tiles;
inline screen::Array<int16_t> tileOrder;
inline ModeProfile profile;
inline int16_t probedMode = 0;
inline std::string availableModes;
inline int16_t startTextRows = 25;
inline float frameDelay = 0;
inline std::array<int32_t, kRotationPaletteRoom> rotationPalette{};
inline mouse::MouseState firstMouse;
inline mouse::MouseState currentMouse;

// Every shared value back to its state at program start (arrays discarded).
void ResetSharedState();

}  // namespace state
