// The picture drawn in terminal cells (characters, half blocks, quadrants or sextants): laid out
// on the terminal, coloured, and sent as the changes from what the terminal shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cells.hpp"

namespace host::terminal {

class CellOutput {
 public:
  CellOutput(ColourDepth depth, TerminalCells cells) : depth_(depth), cells_(cells) {}

  // The terminal's screen is unknown (a resize, a stop): the next draw sends everything.
  void Forget() {
    written_.clear();
    cursor_.clear();
  }
  // The bytes that bring a `columns` x `rows` terminal from what it shows to `picture` (laid out
  // anew when `layOutAgain`), blinking things in their phase; `scale` is set to what a cell of
  // mouse motion stands for. Valid until the next call; empty when nothing changed.
  std::string_view Draw(const DisplayCopy& picture, bool layOutAgain, bool blinkOff, int columns,
                        int rows, PointerScale& scale);

 private:
  ColourDepth depth_;
  TerminalCells cells_;
  Layout layout_;
  std::vector<Cell> written_;
  std::string cursor_;
  std::string out_;
};

}  // namespace host::terminal
