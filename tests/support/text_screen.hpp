// A hand-made text screen for tests that compose pictures: cells to write, and a display that
// shows them with attribute i in the colour (i, 2i, 63), so each attribute's colour is told apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/host.hpp"

namespace testing_support {

struct TextScreen {
  std::vector<screen::TextCell> cells;
  screen::Display display;

  TextScreen(screen::Adapter adapter, int16_t columns, int16_t rows) {
    cells.assign(static_cast<std::size_t>(columns * rows), screen::TextCell{});
    display.adapter = adapter;
    display.mode = 0;
    display.textColumns = columns;
    display.textRows = rows;
    for (uint8_t i = 0; i < 16; ++i)
      display.colours[i] = screen::Rgb{i, static_cast<uint8_t>(2 * i), 63};
    Point();
  }
  // Shows the cells as they are now (the display holds a view of them).
  void Point() { display.text = cells; }
  // The cell at `row`, `column`, 1-based.
  screen::TextCell& At(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * display.textColumns + column - 1)];
  }
};

}  // namespace testing_support
