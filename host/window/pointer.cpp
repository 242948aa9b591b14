// Following the pointer: by its place on the screen on X, by SDL's relative reports off it.
#include "host/window/pointer.hpp"

#include <SDL.h>

namespace host::window {

ScreenPlace PointerOnScreen() {
  ScreenPlace place;
  SDL_GetGlobalMouseState(&place.x, &place.y);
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
  const ScreenPlace now = readPlace_();
  std::optional<PointerMove> move;
  if (known_ && (now.x != place_.x || now.y != place_.y))
    move = PointerMove{now.x - place_.x, now.y - place_.y, true, place_};
  known_ = true;
  place_ = now;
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
