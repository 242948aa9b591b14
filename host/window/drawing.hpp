// Putting the composer's picture on the window's surface: scaled into 32-bit pixels through a
// lookup table of the window's own pixel format (on a shadow surface when the window has fewer
// bits a pixel, which SDL converts), a palette step recoloured only where an attribute whose
// colour moved shows, a redraw converted only where a changed pixel shows (or copied, between two
// pictures shown in turn), and only the areas written pushed to the screen. On X, redraws between
// two pictures shown in turn are copied by the server from pixmaps of both (pixmaps.hpp).
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/kit/cli/options.hpp"
#include "host/kit/picture/composer.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/painter.hpp"
#include "host/window/pixmaps.hpp"

namespace host::window {

// What one draw did, for its timing line.
struct DrawReport {
  std::chrono::steady_clock::time_point began;
  Rect place;                  // the picture in the window
  Rect written;                // the bounds of the areas pushed (empty when none)
  std::size_t areas = 0;       // how many areas were pushed
  double convertedMicros = 0;  // how long scaling or recolouring took
  int mode = 0;                // the picture's mode
  int sourceWidth = 0, sourceHeight = 0;
  uint64_t coloursVersion = 0, indicesVersion = 0;  // the composer's, as drawn
};

class Drawing {
 public:
  // `onX`: the window's size is read from the X server (see MeasureWindow).
  Drawing(SDL_Window* window, bool onX, Scaling scaling)
      : window_(window), onX_(onX), scaling_(scaling) {}
  ~Drawing() { SDL_FreeSurface(shadow_); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // Something shown may have changed: the next Draw looks.
  void Changed() { due_ = true; }
  // The window's pixels were lost, moved or resized: the next Draw paints it whole.
  void Damaged() { due_ = redrawAll_ = true; }
  // Whether a Draw has something to look at.
  bool due() const { return due_; }

  // Draws what changed in `picture` (brought up to date first) since the last draw; what it
  // did, or nothing when it drew nothing.
  std::optional<DrawReport> Draw(Composer& composer);

  // Where the picture was last drawn in the window.
  const Rect& shown() const { return shown_; }

 private:
  void MeasureWindow(const SDL_Surface* surface);
  SDL_Surface* TargetFor(SDL_Surface* surface);
  void BuildLookup(const std::array<Colour8, 256>& colours, const SDL_PixelFormat* format);
  void Push(SDL_Surface* target, SDL_Surface* surface);
  bool ShownByServer(Composer& composer, SDL_Surface* target, SDL_Surface* surface);
  void LeaveServer(const Target& pixels);

  SDL_Window* window_;
  bool onX_;
  Scaling scaling_;
  bool due_ = false, redrawAll_ = true;
  SDL_Surface* surface_ = nullptr;  // the window's, as last drawn on
  uint32_t format_ = 0;             // its pixel format then
  SDL_Surface* shadow_ = nullptr;
  int windowWidth_ = 0, windowHeight_ = 0;
  Rect shown_;
  std::array<uint32_t, 256> lookup_{};  // of the colours drawn last, in the target's format
  uint32_t lookupFormat_ = 0;
  Painter painter_;                 // the conversions; its Redraws hold the indices shown
  ServerPair server_;               // on X: the pair Redraws copies, kept on the server
  std::vector<Rect> areas_;         // written by the last draw
  std::vector<Rect> changedAreas_;  // written when leaving the server
  std::vector<SDL_Rect> rects_;     // the same, for SDL
  uint64_t indicesDrawn_ = ~uint64_t{0}, coloursDrawn_ = ~uint64_t{0};
};

}  // namespace host::window
