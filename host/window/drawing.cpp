// Drawing the picture into the window: the kit's painter chooses the conversion (whole when the
// place or the window changed, of what the changed pixels show when pixels did, a recolouring of
// the changed attributes' pixels when only colours did); here are the window's own matters, its
// surface and shadow, the black bars, and the pair the X server shows.
#include "host/window/drawing.hpp"

#include <algorithm>

#include "host/window/x11.hpp"

namespace host::window {

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point began) {
  return std::chrono::duration<double, std::micro>(Clock::now() - began).count();
}

}  // namespace

std::optional<DrawReport> Drawing::Draw(Composer& composer) {
  const Clock::time_point began = Clock::now();
  due_ = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return std::nullopt;
  composer.Refresh();
  if (surface != surface_ || surface->format->format != format_) {
    surface_ = surface;
    format_ = surface->format->format;
    redrawAll_ = true;
  }
  if (redrawAll_) MeasureWindow(surface);
  const Rect place =
      PictureRect(composer.width(), composer.height(), windowWidth_, windowHeight_, scaling_);
  if (painter_.Fit(composer.width(), composer.height(), place)) redrawAll_ = true;
  const bool pixelsChanged = composer.indicesVersion() != indicesDrawn_;
  const bool coloursChanged = composer.coloursVersion() != coloursDrawn_;
  if (!redrawAll_ && !pixelsChanged && !coloursChanged) return std::nullopt;
  shown_ = place;

  SDL_Surface* target = TargetFor(surface);
  if (target == nullptr) return std::nullopt;
  if (redrawAll_ || coloursChanged || target->format->format != lookupFormat_)
    BuildLookup(composer.colours(), target->format);
  if (ShownByServer(composer, target, surface)) {
    painter_.Took(lookup_, !pixelsChanged);
    indicesDrawn_ = composer.indicesVersion();
    coloursDrawn_ = composer.coloursVersion();
    return DrawReport{.began = began,
                      .place = place,
                      .written = Bounds(server_.differ()),
                      .areas = server_.differ().size(),
                      .convertedMicros = MicrosecondsSince(began),
                      .mode = composer.mode(),
                      .sourceWidth = composer.width(),
                      .sourceHeight = composer.height(),
                      .coloursVersion = coloursDrawn_,
                      .indicesVersion = indicesDrawn_};
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    painter_.Took(lookup_, true);  // nothing drawn: the same pixels are due again
    return std::nullopt;
  }
  const Target pixels{static_cast<uint8_t*>(target->pixels), target->pitch};
  if (redrawAll_) server_.Drop();
  else LeaveServer(pixels);
  // Bars around the picture are black; the painter writes the picture's own place.
  if (redrawAll_) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  const std::span<const uint8_t> indices = composer.indices();
  const Painter::Painted painted =
      painter_.Paint(indices, composer.width(), composer.height(), !pixelsChanged, lookup_, place,
                     pixels, redrawAll_);
  if (painted == Painter::Painted::Redrawn && onX_ && target == surface)
    server_.Drawn(painter_.redraws().copied(), indices, painter_.lookup(), painter_.map());
  areas_ = painter_.areas();
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  const double converted = MicrosecondsSince(began);
  Push(target, surface);
  redrawAll_ = false;
  indicesDrawn_ = composer.indicesVersion();
  coloursDrawn_ = composer.coloursVersion();
  return DrawReport{.began = began,
                    .place = place,
                    .written = Bounds(areas_),
                    .areas = rects_.size(),
                    .convertedMicros = converted,
                    .mode = composer.mode(),
                    .sourceWidth = composer.width(),
                    .sourceHeight = composer.height(),
                    .coloursVersion = coloursDrawn_,
                    .indicesVersion = indicesDrawn_};
}

// A redraw between the pair kept on the server, shown by it, or a step of colours no pixel of the
// pair shows: true when done. Should the server fail, the window is drawn whole.
bool Drawing::ShownByServer(Composer& composer, SDL_Surface* target, SDL_Surface* surface) {
  if (!server_.active() || redrawAll_ || target != surface) return false;
  const ServerPair::Shown shown = server_.Show(composer.indices(), lookup_);
  if (shown == ServerPair::Shown::Failed) redrawAll_ = true;
  return shown == ServerPair::Shown::Yes;
}

// Anything drawn on the surface now starts from what the window shows: when the server showed
// the pair's other picture last, the surface is brought to it (a copy of Redraws' pair).
void Drawing::LeaveServer(const Target& pixels) {
  const std::span<const uint8_t> shown = server_.Leave();
  if (!shown.empty())
    painter_.redraws().Draw(shown, server_.lookup(), painter_.map(), pixels, changedAreas_);
}

// The size the window really has: without a window manager, a switch to full screen leaves the
// window as it was while SDL takes the whole screen's size for it.
void Drawing::MeasureWindow(const SDL_Surface* surface) {
  int width = surface->w, height = surface->h;
  if (onX_) x11::WindowSize(width, height);
  windowWidth_ = std::min(width, surface->w);
  windowHeight_ = std::min(height, surface->h);
}

// Where the pixels are written: the window's surface when it has 32 bits a pixel; else a 32-bit
// shadow of its size, which SDL converts (nothing when that cannot be made).
SDL_Surface* Drawing::TargetFor(SDL_Surface* surface) {
  if (surface->format->BytesPerPixel == 4) return surface;
  if (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h) {
    SDL_FreeSurface(shadow_);
    shadow_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
  }
  return shadow_;
}

void Drawing::BuildLookup(const std::array<Colour8, 256>& colours, const SDL_PixelFormat* format) {
  for (std::size_t i = 0; i < colours.size(); ++i)
    lookup_[i] = SDL_MapRGB(format, colours[i].r, colours[i].g, colours[i].b);
  lookupFormat_ = format->format;
}

// Brings the written areas from the shadow onto the window's surface, if drawn on a shadow, and
// shows them: the whole window after a redraw of it all, else only the areas.
void Drawing::Push(SDL_Surface* target, SDL_Surface* surface) {
  rects_.clear();
  for (const Rect& area : areas_) rects_.push_back({area.x, area.y, area.width, area.height});
  if (target != surface) {
    if (redrawAll_) {
      SDL_BlitSurface(target, nullptr, surface, nullptr);
    } else {
      for (SDL_Rect area : rects_) {
        SDL_Rect to = area;
        SDL_BlitSurface(target, &area, surface, &to);
      }
    }
  }
  if (redrawAll_) SDL_UpdateWindowSurface(window_);
  else if (!rects_.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

}  // namespace host::window
