// The shared state's start values.
#include "state/state.hpp"

namespace state {

// These values repeat the initializers in state.hpp, so a changed default must change in both
// places; the two arrays are emptied through Discard.
void ResetSharedState() {
  panels = 8;
  sections = 14;
  thickness = 3.0F;
  tiltDegrees = 60;
  rotationDegrees = 165;
  borderFlag = "YES";
  tileCount = 0;
  tiles.Discard();
  tileOrder.Discard();
  profile = {};
  probedMode = 0;
  availableModes.clear();
  startTextRows = 25;
  frameDelay = 0;
  rotationPalette.fill(0);
  firstMouse = {};
  currentMouse = {};
}

}  // namespace state
