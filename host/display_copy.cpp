// Copies of presented displays.
#include "host/display_copy.hpp"

namespace host {

Frame CopyFrame(const screen::Display& display, double at) {
  Frame frame;
  frame.at = at;
  frame.mode = display.mode;
  frame.width = display.width;
  frame.height = display.height;
  frame.pixels.assign(display.pixels.begin(), display.pixels.end());
  frame.colours = display.colours;
  frame.blinkColours = display.blinkColours;
  frame.textColumns = display.textColumns;
  frame.textRows = display.textRows;
  frame.text.assign(display.text.begin(), display.text.end());
  frame.cursorRow = display.cursorRow;
  frame.cursorColumn = display.cursorColumn;
  frame.virtualWidth = display.virtualWidth;
  frame.virtualHeight = display.virtualHeight;
  return frame;
}

}  // namespace host
