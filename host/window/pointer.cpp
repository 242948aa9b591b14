// Following the pointer: by its place on the screen on X, by SDL's relative reports off it.
#include "host/window/pointer.hpp"

#include "host/window/x11.hpp"

namespace host::window {

std::optional<ScreenPlace> PointerOnScreen() {
  ScreenPlace place;
  if (!x11::PointerPlace(place.x, place.y)) return std::nullopt;
  return place;
}

std::optional<PointerMove> Pointer::Reported(int dx, int dy) {
  if (onX_) {
    moved_ = true;
    return std::nullopt;
  }
  if (skipReport_) {
    skipReport_ = false;
    return std::nullopt;
  }
  if (dx == 0 && dy == 0) return std::nullopt;
  return PointerMove{dx, dy, false, {}};
}

std::optional<PointerMove> Pointer::Follow() {
  if (!moved_) return std::nullopt;
  moved_ = false;
  const std::optional<ScreenPlace> now = readPlace_();
  if (!now) {
    known_ = false;  // where it shows again is no move
    return std::nullopt;
  }
  std::optional<PointerMove> move;
  if (known_ && !(*now == place_))
    move = PointerMove{now->x - place_.x, now->y - place_.y, true, place_};
  known_ = true;
  place_ = *now;
  return move;
}

void Pointer::Arrived() {
  if (!onX_) {
    skipReport_ = true;
    return;
  }
  moved_ = true;
  known_ = false;
  Follow();  // only reads the place: with none known before, it is no move
}

}  // namespace host::window
