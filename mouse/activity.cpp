// The mouse activity watch: one sample of the pointer's text cell and of completed clicks, in
// the main program's truth values.
#include "mouse/activity.hpp"

#include "mouse/mouse.hpp"

namespace mouse {

void SampleMouse(int16_t& row, int16_t& column, int16_t& leftClick, int16_t& rightClick) {
  ReadMousePosition(row, column, 1);
  int16_t middle = 0;  // middle clicks are read and dropped
  ReadMouseClicks(leftClick, middle, rightClick);
  if (leftClick > 0) leftClick = -1;
  if (rightClick > 0) rightClick = -1;
}

}  // namespace mouse
