// Mouse reports to driver events: the terminal reports cells, the driver counts virtual pixels.
#include "host/terminal/pointer.hpp"

namespace host::terminal {

namespace {

constexpr int kMotionFlag = 32;
constexpr int kWheelFlag = 64;
constexpr int kExtraButtonsFlag = 128;

// The driver's button for the terminal's button bits (0 left, 1 middle, 2 right); -1 for none.
int DriverButton(int code) {
  switch (code & 3) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return -1;
  }
}

}  // namespace

void PointerTracker::Report(const MouseReport& report, PointerScale scale,
                            std::vector<screen::InputEvent>& out) {
  if (known_ && (report.column != column_ || report.row != row_)) {
    out.push_back(screen::InputEvent::Move((report.column - column_) * scale.perColumn,
                                           (report.row - row_) * scale.perRow));
  }
  known_ = true;
  column_ = report.column;
  row_ = report.row;
  if ((report.code & (kMotionFlag | kWheelFlag | kExtraButtonsFlag)) != 0) return;
  const int button = DriverButton(report.code);
  if (button < 0) {  // the older form's release, which does not say which button
    for (int b = 0; b < 3; ++b)
      if ((down_ & (1 << b)) != 0) out.push_back(screen::InputEvent::Press(b, false));
    down_ = 0;
    return;
  }
  const bool down = !report.release;
  if (((down_ >> button) & 1) == static_cast<int>(down)) return;  // no change
  down_ = down ? (down_ | (1 << button)) : (down_ & ~(1 << button));
  out.push_back(screen::InputEvent::Press(button, down));
}

}  // namespace host::terminal
