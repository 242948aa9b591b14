// Helpers the test suites share: the failure an operation raises, and tile storage of a given
// grid set up as the main sequence leaves it.
#pragma once

#include <cstdint>
#include <functional>

#include "screen/failure.hpp"
#include "state/state.hpp"

namespace testing_support {

// The failure number an operation raised, 0 when it succeeded.
inline int FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const screen::Failure& failure) {
    return failure.number;
  }
  return 0;
}

// Sizes tiles and tileOrder for `panels` x `sections` (re-sizing discards the old storage) and
// fills tileOrder with 0, 1, ...
inline void UseGrid(int16_t panels, int16_t sections) {
  state::panels = panels;
  state::sections = sections;
  state::tileCount = static_cast<int16_t>(panels * sections);
  state::tiles.Dimension(state::tileCount - 1, "tiles");
  state::tileOrder.Dimension(state::tileCount - 1, "tileOrder");
  for (int16_t k = 0; k < state::tileCount; ++k) state::tileOrder[k] = k;
}

}  // namespace testing_support
