// The machine's display as terminal cells: the text screen as characters, graphics as
// upper-half blocks (two pixel rows per cell) or the finer quadrants or sextants fitted to the
// terminal with 4:3 proportions, and the escape sequences that bring a terminal from what it shows
// to what it should show. Pure logic: no terminal I/O.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/kit/cli/options.hpp"
#include "host/kit/picture/colour.hpp"
#include "host/kit/picture/display_copy.hpp"
#include "host/terminal/blocks.hpp"
#include "host/terminal/pointer.hpp"
#include "screen/host.hpp"

namespace host::terminal {

// A colour as the terminal takes it: 0-255 per component, the kit's conversion of the DAC's.
using Colour = Colour8;

enum class ColourDepth : uint8_t { TrueColour, Palette256 };

// One terminal cell: a character in a foreground colour on a background colour.
struct Cell {
  char32_t character = U' ';
  Colour foreground, background;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of terminal cells, 0-based.
struct Area {
  int column = 0, row = 0, columns = 0, rows = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

// Where each terminal cell's look comes from: nothing, picture pixels or a text character.
struct SourceCell {
  enum class Kind : uint8_t { Blank, Picture, Text };
  Kind kind = Kind::Blank;
  char32_t character = U' ';
  uint8_t upper = 0,
          lower = 0;  // Picture in halves: attributes of the two pixels; Text: fore- and background
  // Picture in quadrants or sextants: the attributes of the cell's pixels, row by row; the
  // character and its colours follow from the colours they show.
  std::array<uint8_t, kMostCellPixels> pixels{};
};

// A picture (or text screen) laid out on a terminal of `columns` × `rows`.
struct Layout {
  int columns = 0, rows = 0;
  TerminalCells kind = TerminalCells::Halves;  // what a cell of the picture holds
  std::vector<SourceCell> cells;               // row by row
  Area area;                                   // where the picture or the shown text lies
  PointerScale scale;                          // virtual pixels per cell of pointer motion
  bool cursorShown = false;             // text mode: whether the cursor's cell is on the terminal
  int cursorRow = 0, cursorColumn = 0;  // 0-based terminal cell of the cursor
};

// The nearest colour of the 256-colour palette's cube and grey ramp (indices 16-255).
int Nearest256(Colour colour);
// The largest 4:3 picture a terminal of `columns` × `rows` holds (a cell is twice as tall as
// wide, so `columns` : 2·`rows` = 4 : 3), centred.
Area FitPicture(int columns, int rows);
// The part of a `textColumns` × `textRows` screen a terminal shows, centred where it is smaller.
Area PlaceText(int columns, int rows, int textColumns, int textRows);
// Samples a width × height picture down or up to `columns` × `rows` pixels: each sample is the
// most frequent attribute other than the background (0) among the pixels it covers (the first
// one met on a tie), the background only where nothing else is, so that the thin lines of the
// two-colour pictures survive a smaller terminal.
std::vector<uint8_t> SamplePicture(std::span<const uint8_t> pixels, int width, int height,
                                   int columns, int rows);
// Lays `picture` out on a terminal of `columns` × `rows` cells, graphics in cells of `kind`.
Layout LayOut(const DisplayCopy& picture, int columns, int rows,
              TerminalCells kind = TerminalCells::Halves);
// Whether anything on `picture` looks different in the two phases of blinking.
bool Blinks(const DisplayCopy& picture);
// The terminal cells of `layout` in the picture's colours; `blinkOff` shows the off phase. A
// quadrant or sextant cell shows the two colours of least error over its pixels' colours.
std::vector<Cell> Colourise(const Layout& layout, const DisplayCopy& picture, bool blinkOff);
// A written cell that matches no real cell: what an unknown terminal screen is made of.
inline constexpr Cell kUnknownCell{U'\0', {}, {}};
// The escape sequences that turn a terminal showing `written` into one showing `next` (both
// `columns` wide), rewriting only the cells that differ; `written` becomes `next`. A `written`
// of another size counts as unknown: every cell is written.
std::string BuildUpdate(const std::vector<Cell>& next, std::vector<Cell>& written, int columns,
                        ColourDepth depth);
// Shows the cursor at the layout's cursor cell (text mode) or hides it.
std::string CursorCommand(const Layout& layout);

}  // namespace host::terminal
