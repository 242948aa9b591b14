// How a frontend is asked to show the picture: the settings read these, the frontends obey them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace host {

// How the picture fits a surface: sharp fills the largest 4:3 rectangle with pixels of even
// size; integer keeps to whole-number multiples with black bars round them.
enum class Scaling : uint8_t { Sharp, Integer };

// A window Halvo draws into instead of its own (a screensaver's, the root window, an embedder's):
// it takes no input there and runs until its owner ends it.
struct Embedding {
  enum class Into : uint8_t { None, Root, Window };
  Into into = Into::None;
  uint64_t window = 0;  // the X window's ID, with Into::Window
  std::string named;    // how it was named, for messages ("--window-id 0x2a", "--root")
};

// The ordinary window's first size and, where given, its place (X11's WxH+X+Y: a negative
// offset counts from the right or bottom edge of the screen).
struct Geometry {
  int width = 0, height = 0;
  std::optional<int> x, y;
  bool fromRight = false, fromBottom = false;
};

// How the window frontend is set up.
struct WindowOptions {
  bool fullscreen = false;  // start in full screen (Alt+Enter still toggles)
  Scaling scaling = Scaling::Sharp;
  Embedding embed;
  std::optional<Geometry> geometry;  // none: a size that suits the screen, centred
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
