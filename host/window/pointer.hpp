// The pointer as the emulated mouse follows it. On X it is followed by its place on the screen,
// asked of the X server when motion over the window was reported: a window that moves, resizes
// or goes full screen under a still pointer changes the pointer's place in the window but not
// on the screen, so only the pointer's own movement moves the emulated one, and a pointer put
// elsewhere by a program (a warp, which makes no relative motion) moves it as a hand would.
// SDL's own idea of that place is never used: it follows relative input only, and is stale
// after a warp or a switch to full screen. Off X, SDL's relative reports are followed, skipping
// the one after the pointer arrives or the window shifts under it.
#pragma once

#include <optional>

namespace host::window {

// A place on the screen, in screen pixels.
struct ScreenPlace {
  int x = 0, y = 0;
  friend bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
};

// The pointer's place on the screen as the X server has it now; nothing when unknown (off X, or
// on another screen).
std::optional<ScreenPlace> PointerOnScreen();

// A move of the pointer over the window.
struct PointerMove {
  int dx = 0, dy = 0;     // in window pixels
  bool onScreen = false;  // read from the pointer's place on the screen
  ScreenPlace from;       // that place before the move, when onScreen
};

class Pointer {
 public:
  using PlaceReader = std::optional<ScreenPlace> (*)();

  // `onX`: follow the pointer's place on the screen, read by `readPlace`.
  explicit Pointer(bool onX, PlaceReader readPlace = PointerOnScreen)
      : onX_(onX), readPlace_(readPlace) {}

  // SDL reported a motion of (dx, dy): off X, the move it makes, if any; on X it is only noted
  // for Follow, which reads the place once for all the reports handled together.
  std::optional<PointerMove> Reported(int dx, int dy);
  // On X, after motion was reported: the move from the pointer's last place on the screen.
  std::optional<PointerMove> Follow();
  // The pointer came in, or the window appeared under it: where it is now is no motion.
  void Arrived();
  // The window moved under a still pointer: off X, the next report is off by the window's
  // shift.
  void Shifted() { skipReport_ = true; }

 private:
  bool onX_;
  PlaceReader readPlace_;
  bool skipReport_ = true;  // off X: the next report is no motion
  bool moved_ = false;      // on X: motion reported since the place was last read
  bool known_ = false;      // on X: `place_` holds the pointer's last place
  ScreenPlace place_;
};

}  // namespace host::window
