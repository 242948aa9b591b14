// The mouse activity watch: one sample of the pointer's cell and completed clicks.
#pragma once

#include <cstdint>

namespace mouse {

struct MouseState {
  int16_t row = 0;
  int16_t column = 0;
  int16_t leftClick = 0;   // -1 when this sample found a completed left click
  int16_t rightClick = 0;  // the same for the right button
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

// Fills the four fields of one sample (the fields are four separate int16 outputs).
void SampleMouse(int16_t& row, int16_t& column, int16_t& leftClick, int16_t& rightClick);

// The same for a whole MouseState.
inline void SampleMouse(MouseState& state) {
  SampleMouse(state.row, state.column, state.leftClick, state.rightClick);
}

}  // namespace mouse
