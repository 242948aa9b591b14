// How a frontend is asked to show the picture: the settings read these, the frontends obey them.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// How the picture fits a surface: sharp fills the largest 4:3 rectangle with pixels of even
// size; integer keeps to whole-number multiples with black bars round them.
enum class Scaling : uint8_t { Sharp, Integer };

// How the window frontend is set up.
struct WindowOptions {
  bool fullscreen = false;  // start in full screen (Alt+Enter still toggles)
  Scaling scaling = Scaling::Sharp;
  // The window's icon, iconSize x iconSize pixels of RGBA row by row; empty: the desktop's own.
  std::span<const uint8_t> icon;
  int iconSize = 0;
};

// How the terminal frontend draws: automatic picks pixels (sixel, then the kitty protocol) where
// the terminal answers for them, else cells (half blocks, two pixels a cell).
enum class TerminalGraphics : uint8_t { Automatic, Sixel, Kitty, Cells };

// What a terminal cell holds of the picture when it is drawn in cells: halves two pixels (one
// above the other), quadrants 2 x 2 and sextants 2 x 3, in the cell's two colours. The finer
// ones need a font with the quadrant or sextant block characters, so halves is the default.
enum class TerminalCells : uint8_t { Halves, Quadrants, Sextants };

}  // namespace host
