// The finer terminal cells: the block characters that split a cell into 2 x 2 (quadrants) or
// 2 x 3 (sextants) parts, and the choice of a cell's two colours by least error over its
// pixels. Pure logic: no terminal I/O.
#pragma once

#include <cstdint>
#include <span>

#include "host/kit/cli/options.hpp"
#include "host/kit/picture/colour.hpp"

namespace host::terminal {

// Pixels a cell holds across and down in each kind of cells.
struct CellShape {
  int across = 1, down = 2;
  int Pixels() const { return across * down; }
};
CellShape ShapeOf(TerminalCells cells);

// The most pixels a cell holds (sextants).
inline constexpr int kMostCellPixels = 6;

// A pattern has one bit per pixel of the cell, row by row from the top left (bit 0): a set bit
// shows the foreground there, a clear one the background.
// The character of a 2 x 2 pattern: the quadrants, the half blocks, the full block or a space.
char32_t QuadrantCharacter(unsigned pattern);
// The character of a 2 x 3 pattern: the sextants, and the four patterns the sextant characters
// leave to other blocks (a space, the left and right half blocks, the full block).
char32_t SextantCharacter(unsigned pattern);
// The character of `pattern` in cells of `cells` (halves: bit 0 the upper pixel).
char32_t BlockCharacter(TerminalCells cells, unsigned pattern);

// A cell's look: which of its pixels show the foreground, in which two colours.
struct CellColours {
  unsigned pattern = 0;
  Colour8 foreground, background;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// The two of the pixels' own colours that show them with the least squared error, each pixel
// in the nearer of the two; the background is the one that covers more pixels (the first
// pixel's on a tie), and a cell of one colour is all background with the foreground the same.
// On equal errors the pair met first in the pixels' order wins. At most kMostCellPixels pixels.
CellColours ChooseColours(std::span<const Colour8> pixels);

}  // namespace host::terminal
