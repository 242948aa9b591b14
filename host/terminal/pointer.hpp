// The terminal's mouse reports as the emulated mouse driver's input: relative motion in
// virtual pixels and button changes. Pure logic: no terminal I/O.
#pragma once

#include <vector>

#include "host/terminal/input.hpp"
#include "screen/host.hpp"

namespace host::terminal {

// Virtual pixels one terminal cell of motion stands for.
struct PointerScale {
  double perColumn = 8, perRow = 8;
};

class PointerTracker {
 public:
  // Appends what `report` means to the driver: motion since the previous report (the first one
  // only sets the reference point), then a button going down or up.
  void Report(const MouseReport& report, PointerScale scale, std::vector<screen::InputEvent>& out);

 private:
  bool known_ = false;
  int column_ = 0, row_ = 0;
  int down_ = 0;  // bit per driver button (0 left, 1 right, 2 middle) the terminal holds down
};

}  // namespace host::terminal
