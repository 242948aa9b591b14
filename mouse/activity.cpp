// Stand-in mouse sample until the mouse module lands: always the same, harmless values.
#include "mouse/activity.hpp"

namespace mouse {

void SampleMouse(int16_t& row, int16_t& column, int16_t& leftClick, int16_t& rightClick) {
  row = 1;
  column = 1;
  leftClick = 0;
  rightClick = 0;
}

}  // namespace mouse
