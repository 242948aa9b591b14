// Copies of presented displays.
#include "host/display_copy.hpp"

namespace host {

namespace {

// Everything but the pixels and the text cells.
void CopyState(Frame& frame, const screen::Display& display, double at) {
  frame.at = at;
  frame.mode = display.mode;
  frame.width = display.width;
  frame.height = display.height;
  frame.colours = display.colours;
  frame.blinkColours = display.blinkColours;
  frame.textColumns = display.textColumns;
  frame.textRows = display.textRows;
  frame.cursorRow = display.cursorRow;
  frame.cursorColumn = display.cursorColumn;
  frame.virtualWidth = display.virtualWidth;
  frame.virtualHeight = display.virtualHeight;
}

}  // namespace

// Pixels and text are copied whole whatever the change flags say, so the frame is complete on its
// own and needs no earlier frame to build on.
Frame CopyFrame(const screen::Display& display, double at) {
  Frame frame;
  CopyState(frame, display, at);
  frame.pixels.assign(display.pixels.begin(), display.pixels.end());
  frame.text.assign(display.text.begin(), display.text.end());
  return frame;
}

// Brings a held frame up to date and skips the two large copies when nothing in them changed. The
// flags describe changes since the previous display, so the frame must already hold that one; a
// frame that missed a display would keep stale pixels or text. A differing size forces the copy
// even with clear flags, which also fills a frame that is still empty.
void UpdateFrame(Frame& frame, const screen::Display& display, double at) {
  CopyState(frame, display, at);
  if (display.modeChanged || display.pixelsChanged || frame.pixels.size() != display.pixels.size())
    frame.pixels.assign(display.pixels.begin(), display.pixels.end());
  if (display.modeChanged || display.textChanged || frame.text.size() != display.text.size())
    frame.text.assign(display.text.begin(), display.text.end());
}

// A frame does not record its adapter, so the caller supplies it. The change flags are not set
// here and keep their defaults.
screen::Display DisplayOf(const Frame& frame, screen::Adapter adapter) {
  screen::Display display;
  display.adapter = adapter;
  display.mode = frame.mode;
  display.width = frame.width;
  display.height = frame.height;
  display.pixels = frame.pixels;
  display.colours = frame.colours;
  display.blinkColours = frame.blinkColours;
  display.textColumns = frame.textColumns;
  display.textRows = frame.textRows;
  display.text = frame.text;
  display.cursorRow = frame.cursorRow;
  display.cursorColumn = frame.cursorColumn;
  display.virtualWidth = frame.virtualWidth;
  display.virtualHeight = frame.virtualHeight;
  return display;
}

}  // namespace host
