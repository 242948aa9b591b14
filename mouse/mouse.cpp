// Stand-in for the MOUSE module until it lands.
#include "mouse/mouse.hpp"

namespace mouse {

void ResetMouseModule() {}

}  // namespace mouse
