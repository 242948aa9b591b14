// Copies of presented displays.
#include "host/kit/picture/display_copy.hpp"

namespace host {

namespace {

// Everything a frame and a display share but the pixels and the text cells, in either
// direction: one list, so that a field added to both cannot be copied one way only.
template <typename To, typename From>
void CopyShared(To& to, const From& from) {
  to.mode = from.mode;
  to.width = from.width;
  to.height = from.height;
  to.colours = from.colours;
  to.blinkColours = from.blinkColours;
  to.textColumns = from.textColumns;
  to.textRows = from.textRows;
  to.cursorRow = from.cursorRow;
  to.cursorColumn = from.cursorColumn;
  to.virtualWidth = from.virtualWidth;
  to.virtualHeight = from.virtualHeight;
}

void CopyState(DisplayCopy& frame, const screen::Display& display, double at) {
  frame.at = at;
  CopyShared(frame, display);
}

}  // namespace

DisplayCopy CopyDisplay(const screen::Display& display, double at) {
  DisplayCopy frame;
  CopyState(frame, display, at);
  frame.pixels.assign(display.pixels.begin(), display.pixels.end());
  frame.text.assign(display.text.begin(), display.text.end());
  return frame;
}

void UpdateCopy(DisplayCopy& frame, const screen::Display& display, double at) {
  CopyState(frame, display, at);
  if (display.modeChanged || display.pixelsChanged || frame.pixels.size() != display.pixels.size())
    frame.pixels.assign(display.pixels.begin(), display.pixels.end());
  if (display.modeChanged || display.textChanged || frame.text.size() != display.text.size())
    frame.text.assign(display.text.begin(), display.text.end());
}

screen::Display DisplayOf(const DisplayCopy& frame, screen::Adapter adapter) {
  screen::Display display;
  display.adapter = adapter;
  CopyShared(display, frame);
  display.pixels = frame.pixels;
  display.text = frame.text;
  return display;
}

}  // namespace host
