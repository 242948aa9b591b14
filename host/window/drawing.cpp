// Drawing the picture into the window: a whole conversion when the place or the window changed,
// a conversion of what the changed pixels show when pixels did, a recolouring of the changed
// attributes' pixels when only colours did.
#include "host/window/drawing.hpp"

#include <algorithm>

#include "host/window/x11.hpp"

namespace host::window {

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point began) {
  return std::chrono::duration<double, std::micro>(Clock::now() - began).count();
}

// Whether a pixel of `indices` shows an attribute that `changed` marks.
bool AnyShown(std::span<const uint8_t> indices, const std::array<bool, 256>& changed) {
  std::array<bool, 256> shown{};
  for (const uint8_t index : indices) shown[index] = true;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] && changed[i]) return true;
  return false;
}

}  // namespace

std::optional<DrawReport> Drawing::Draw(Composer& picture) {
  const Clock::time_point began = Clock::now();
  due_ = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return std::nullopt;
  picture.Refresh();
  if (surface != surface_ || surface->format->format != format_) {
    surface_ = surface;
    format_ = surface->format->format;
    redrawAll_ = true;
  }
  if (redrawAll_) MeasureWindow(surface);
  const Rect place =
      PictureRect(picture.width(), picture.height(), windowWidth_, windowHeight_, scaling_);
  if (!(place == map_.place) || picture.width() != map_.sourceWidth ||
      picture.height() != map_.sourceHeight) {
    map_ = MakeScaleMap(picture.width(), picture.height(), place);
    redrawAll_ = true;
  }
  const bool pixelsChanged = picture.indicesVersion() != indicesDrawn_;
  const bool coloursChanged = picture.coloursVersion() != coloursDrawn_;
  if (!redrawAll_ && !pixelsChanged && !coloursChanged) return std::nullopt;
  shown_ = place;

  SDL_Surface* target = TargetFor(surface);
  if (target == nullptr) return std::nullopt;
  std::array<bool, 256> changed{};
  if (redrawAll_ || coloursChanged || target->format->format != lookupFormat_) {
    const std::array<uint32_t, 256> before = lookup_;
    BuildLookup(picture.colours(), target->format);
    for (std::size_t i = 0; i < changed.size(); ++i) changed[i] = lookup_[i] != before[i];
  }
  if (ShownByServer(picture, target, surface)) {
    indicesDrawn_ = picture.indicesVersion();
    coloursDrawn_ = picture.coloursVersion();
    return DrawReport{.began = began,
                      .place = place,
                      .written = Bounds(server_.differ()),
                      .areas = server_.differ().size(),
                      .convertedMicros = MicrosecondsSince(began),
                      .mode = picture.mode(),
                      .sourceWidth = picture.width(),
                      .sourceHeight = picture.height(),
                      .coloursVersion = coloursDrawn_,
                      .indicesVersion = indicesDrawn_};
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return std::nullopt;
  const Target pixels{static_cast<uint8_t*>(target->pixels), target->pitch};
  if (redrawAll_) server_.Drop();
  else LeaveServer(pixels);
  const std::span<const uint8_t> indices = picture.indices();
  // The keys describe the pixels shown: the colours of those that stay can be stepped by them.
  const bool keysShown = keysVersion_ == indicesDrawn_ && keysPlace_ == place;
  const bool anyColourMoved = std::find(changed.begin(), changed.end(), true) != changed.end();
  if (redrawAll_ || (pixelsChanged && (redraws_.shown().size() != indices.size() ||
                                       (anyColourMoved && !keysShown)))) {
    if (redrawAll_) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    ScaleIndexed(indices, lookup_, map_, pixels);
    redraws_.Showing(indices);
    areas_.assign(1, place);
  } else if (pixelsChanged) {
    // New pixels over the picture shown: the colours that moved stepped first over the old
    // pixels, then only the outputs that read a changed pixel converted. The keys now describe
    // old pixels; they are built again at the next step of colours alone.
    areas_.clear();
    if (anyColourMoved) keys_.Recolour(lookup_, changed, pixels, areas_);
    redraws_.Draw(indices, lookup_, map_, pixels, changedAreas_);
    if (onX_ && target == surface) server_.Drawn(redraws_.copied(), indices, lookup_, map_);
    areas_.insert(areas_.end(), changedAreas_.begin(), changedAreas_.end());
  } else if (keysVersion_ != picture.indicesVersion() && !AnyShown(indices, changed)) {
    // Only colours changed, of attributes no pixel shows: nothing to write, and the keys that a
    // redraw left stale are built only once a step needs them.
    areas_.clear();
  } else {
    // Only colours changed: only the pixels whose colour involves an attribute that moved.
    if (keysVersion_ != picture.indicesVersion() || !(keysPlace_ == place)) {
      keys_.Build(indices, map_);
      keysVersion_ = picture.indicesVersion();
      keysPlace_ = place;
    }
    keys_.Recolour(lookup_, changed, pixels, areas_);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  const double converted = MicrosecondsSince(began);
  Push(target, surface);
  redrawAll_ = false;
  indicesDrawn_ = picture.indicesVersion();
  coloursDrawn_ = picture.coloursVersion();
  return DrawReport{.began = began,
                    .place = place,
                    .written = Bounds(areas_),
                    .areas = rects_.size(),
                    .convertedMicros = converted,
                    .mode = picture.mode(),
                    .sourceWidth = picture.width(),
                    .sourceHeight = picture.height(),
                    .coloursVersion = coloursDrawn_,
                    .indicesVersion = indicesDrawn_};
}

// A redraw between the pair kept on the server, shown by it, or a step of colours no pixel of the
// pair shows: true when done. Should the server fail, the window is drawn whole.
bool Drawing::ShownByServer(Composer& picture, SDL_Surface* target, SDL_Surface* surface) {
  if (!server_.active() || redrawAll_ || target != surface) return false;
  const ServerPair::Shown shown = server_.Show(picture.indices(), lookup_);
  if (shown == ServerPair::Shown::Failed) redrawAll_ = true;
  return shown == ServerPair::Shown::Yes;
}

// Anything drawn on the surface now starts from what the window shows: when the server showed
// the pair's other picture last, the surface is brought to it (a copy of Redraws' pair).
void Drawing::LeaveServer(const Target& pixels) {
  const std::span<const uint8_t> shown = server_.Leave();
  if (!shown.empty()) redraws_.Draw(shown, server_.lookup(), map_, pixels, changedAreas_);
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
