// The window frontend: the machine's display in a resizable SDL window, its keyboard and mouse
// from the window's events, and the time of day from the host's clocks. The program waits by
// sleeping in poll() on the X connection until the next tick, the next blink change, input or a
// stop signal.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "driver/halvo.hpp"
#include "host/kit/advice.hpp"
#include "host/kit/clock.hpp"
#include "host/kit/cp437.hpp"
#include "host/frontends.hpp"
#include "host/kit/screen_text.hpp"
#include "host/kit/signals.hpp"
#include "host/window/blit.hpp"
#include "host/kit/composer.hpp"
#include "host/window/keys.hpp"
#include "host/window/layout.hpp"
#include "host/window/screenshot.hpp"
#include "host/window/x11.hpp"

namespace host {

namespace window {

namespace {

using Clock = std::chrono::steady_clock;

// Off X, waits shorter than this (seconds) are slept without watching for events.
constexpr double kShortestEventWait = 0.002;
// The longest single wait (seconds): the loop looks at the clock again after it.
constexpr double kLongestWait = 0.25;
// Between waits, SDL's events are pumped at most this often.
constexpr std::chrono::milliseconds kBusyPumpInterval{10};
// How long the title says where a screenshot went.
constexpr double kNoticeSeconds = 2.0;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The video drivers that show nothing a person could see.
bool ShowsNothing(std::string_view driver) {
  return driver == "dummy" || driver == "offscreen" || driver == "evdev";
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The video drivers for the displays the environment names, unless SDL_VIDEODRIVER chooses:
// SDL would otherwise fall back to drivers that show nothing when the display is unreachable.
std::string DisplayDrivers() {
  std::string drivers;
  if (Set("DISPLAY")) drivers = "x11";
  if (Set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The signals that end a run do here what they do in the terminal (host/kit/signals.hpp): a stop
// request (SIGINT, SIGTERM, SIGHUP) ends the run at the next polling point with 128 + its
// number and the trace kept whole; every other one removes the trace's temporary and ends the
// process as the signal would. A stop request also writes a byte to a pipe that the waits poll,
// so that one arriving just before a wait still ends it at once.
int wakeRead = -1, wakeWrite = -1;

void WakeTheWait() {
  if (wakeWrite < 0) return;
  const char byte = 1;
  const ssize_t written = write(wakeWrite, &byte, 1);  // a full pipe already wakes the wait
  (void)written;
}

// The kit's handlers of a run in place of SDL's, which turn every signal into one quit event,
// with the pipe that wakes the wait.
class StopSignals {
 public:
  StopSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
    handlers_.emplace(SignalHooks{.wake = WakeTheWait});
  }
  ~StopSignals() {
    handlers_.reset();
    for (int* end : {&wakeRead, &wakeWrite}) {
      if (*end >= 0) close(*end);
      *end = -1;
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::optional<RunSignals> handlers_;  // installed once the pipe is there, gone before it closes
};

void SetHints() {
  x11::InstallErrorHandlers();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!Set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
  // The desktop's compositor keeps running while Halvo is in a window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// Scaling happens here on the CPU, so on X11 the window surface goes through shared memory
// without SDL's probe for OpenGL (a hidden window and context, slow to start). Wayland has no
// such surface of its own and keeps SDL's choice.
void ChooseWindowSurface() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The displays the environment names, for messages ("DISPLAY=:0").
std::string NamedDisplays() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (Set(variable)) named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
  return named;
}

// Whether the run wants timestamps of its presentations on standard error (HALVO_PERF=1).
bool PerfWanted() {
  const char* value = std::getenv("HALVO_PERF");
  return value != nullptr && std::string_view(value) == "1";
}

class WindowHost final : public screen::Host {
 public:
  WindowHost(SDL_Window* window, const ConsoleFonts& fonts, const WindowOptions& options, const TraceFunction& trace,
             bool perf)
      : window_(window), connection_(x11::Watch(window)), frame_(fonts), trace_(trace), perf_(perf),
        startOfDay_(LocalTimeOfDay()), start_(Clock::now()), scaling_(options.scaling) {}
  ~WindowHost() override {
    x11::Unwatch();
    SDL_FreeSurface(shadow_);
  }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  double Now() override { return startOfDay_ + Elapsed(); }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    HandleQueuedEvents();
    Refresh();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  void Present(const screen::Display& display) override {
    frame_.Take(display);
    presented_ = dirty_ = true;
    Refresh();
  }

  void WaitUntil(double deadline) override {
    for (;;) {
      HandleQueuedEvents();
      Refresh();
      if (!pending_.empty()) return;
      const double now = Now();
      if (now >= deadline) return;
      double wake = deadline;
      if (frame_.Blinks()) wake = std::min(wake, startOfDay_ + NextBlinkChange(now - startOfDay_));
      if (!notice_.empty()) wake = std::min(wake, startOfDay_ + noticeUntil_);
      const double remaining = std::min(wake - now, kLongestWait);
      if (connection_ >= 0) {
        Sleep(remaining);
        continue;
      }
      if (remaining < kShortestEventWait) {
        // SDL's wait counts whole milliseconds: the last stretch is slept exactly, so ticks keep time.
        std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
        continue;
      }
      SDL_Event event;
      const double milliseconds = std::floor((remaining - kShortestEventWait / 2) * 1000.0);
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max(milliseconds, 1.0))) == 1) Handle(event);
    }
  }

  bool Watched() const override { return true; }

  void WaitingForKey(bool waiting) override {
    waitingForKey_ = waiting;
    if (presented_) UpdateTitle();
  }
  // Whether the run was stopped from outside (the window closed, an interrupt).
  bool stopped() const { return stopping_; }

  void Trace(const screen::TraceEvent& event) override {
    if (trace_) trace_(event);
  }

 private:
  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  void HandleQueuedEvents() {
    if (PumpDue()) {
      SDL_Event event;
      while (SDL_PollEvent(&event) == 1) Handle(event);
      lastPump_ = Clock::now();
      connectionReadable_ = false;
    }
    FollowPointer();
    if (StopRequest() != 0) Stop(128 + StopRequest(), "a stop signal");
    if (x11::WindowGone()) Stop(0, x11::WhyGone());
  }

  // Whether SDL's events are worth pumping: each pump reads the X connection, so the program's
  // many polling points between two waits would read it for nothing. It is pumped when the
  // last wait saw it readable, when SDL or Xlib already hold events, and otherwise at most
  // every kBusyPumpInterval, for input while the program computes without waiting.
  bool PumpDue() const {
    if (connection_ < 0 || connectionReadable_) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11::EventsQueued()) return true;
    return Clock::now() - lastPump_ >= kBusyPumpInterval;
  }

  // Sleeps `seconds` or until the X connection has something to read or a stop signal comes:
  // one wake-up a tick, on time to the microsecond (ppoll takes the exact timeout). Events SDL
  // or Xlib already hold are handled first, as ppoll cannot see them.
  void Sleep(double seconds) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11::EventsQueued()) return;
    pollfd watched[2] = {{connection_, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const nfds_t count = wakeRead >= 0 ? 2 : 1;
    const auto nanoseconds = static_cast<long long>(std::max(seconds, 0.0) * 1e9);
    const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000),
                           static_cast<long>(nanoseconds % 1'000'000'000)};
    const int ready = ppoll(watched, count, &timeout, nullptr);
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) connectionReadable_ = true;
    // A wait that saw the connection quiet looked at it as a pump would have.
    else lastPump_ = Clock::now();
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
      char drained[16];
      while (read(wakeRead, drained, sizeof drained) > 0) {
      }
    }
  }

  // Ends the run from outside the program; `why` goes to the timing lines.
  void Stop(int status, const char* why) {
    if (stopping_) return;
    stopping_ = true;
    if (perf_) std::fprintf(stderr, "halvo-perf: stop with status %d: %s\n", status, why);
    pending_.push_back(screen::InputEvent::Stop(status));
    if (!x11::WindowGone() && !x11::Unmap()) SDL_HideWindow(window_);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const auto modifiers = static_cast<uint16_t>(event.key.keysym.mod);
        swallowText_ = KeySwallowsText(key, modifiers);
        if (IsFullScreenToggle(key, modifiers)) {
          if (event.key.repeat == 0) ToggleFullScreen();
        } else if (IsScreenshotKey(key, modifiers)) {
          if (event.key.repeat == 0) SaveScreenshot();
        } else if (std::optional<std::string> keystroke = KeystrokeOfKey(key, modifiers)) {
          if (perf_) std::fprintf(stderr, "halvo-perf: keystroke of key %d\n", static_cast<int>(key));
          pending_.push_back(screen::InputEvent::Keystroke(std::move(*keystroke)));
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        for (char byte : KeystrokesOfText(event.text.text)) {
          if (perf_) std::fprintf(stderr, "halvo-perf: keystroke of text byte %d\n", byte);
          pending_.push_back(screen::InputEvent::Keystroke(std::string(1, byte)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (connection_ >= 0) {
          pointerMoved_ = true;  // read once for all the reports handled together
          break;
        }
        if (skipMotion_) {
          skipMotion_ = false;
        } else if (event.motion.xrel != 0 || event.motion.yrel != 0) {
          const Motion motion = VirtualMotion(event.motion.xrel, event.motion.yrel, shown_,
                                              frame_.virtualWidth(), frame_.virtualHeight());
          if (perf_)
            std::fprintf(stderr, "halvo-perf: pointer moved %d,%d in the window, a move of %.2f,%.2f\n",
                         event.motion.xrel, event.motion.yrel, motion.dx, motion.dy);
          pending_.push_back(screen::InputEvent::Move(motion.dx, motion.dy));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        FollowPointer();  // the motion before the click comes first
        if (button >= 0) {
          if (perf_) std::fprintf(stderr, "halvo-perf: button %d %s\n", button, event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up");
          pending_.push_back(screen::InputEvent::Press(button, event.type == SDL_MOUSEBUTTONDOWN));
        }
        break;
      }
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event);
        break;
      case SDL_SYSWMEVENT:
        // Destroyed from outside: as a close.
        if (x11::IsDestroyOfWatched(event)) Stop(0, x11::WhyGone());
        break;
      case SDL_QUIT:
        // The desktop asks every window to go (the session ends): as a close of this one.
        Stop(0, "the desktop asked to quit");
        break;
      default:
        break;
    }
  }

  // On X the pointer is followed by its place on the screen, read when it has moved over the
  // window: a window that moves, resizes or goes full screen under a still pointer changes the
  // pointer's place in the window but not on the screen, so only the pointer's own movement
  // moves the emulated one.
  void FollowPointer() {
    if (!pointerMoved_) return;
    pointerMoved_ = false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (pointerKnown_ && (x != pointerX_ || y != pointerY_)) {
      const Motion motion = VirtualMotion(x - pointerX_, y - pointerY_, shown_, frame_.virtualWidth(),
                                          frame_.virtualHeight());
      if (perf_)
        std::fprintf(stderr, "halvo-perf: pointer %d,%d to %d,%d on the screen, a move of %.2f,%.2f\n", pointerX_,
                     pointerY_, x, y, motion.dx, motion.dy);
      pending_.push_back(screen::InputEvent::Move(motion.dx, motion.dy));
    }
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
  }

  // The pointer came in, or the window appeared under it: where it is now is no motion.
  void PointerArrived() {
    if (connection_ < 0) {
      skipMotion_ = true;
      return;
    }
    pointerMoved_ = true;
    pointerKnown_ = false;
    FollowPointer();
  }

  void HandleWindowEvent(uint8_t what) {
    switch (what) {
      case SDL_WINDOWEVENT_CLOSE:
        Stop(0, "the window was closed");
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_ENTER:
        // SDL reports the pointer's place when the window appears under it or it comes in
        // from outside: that is no motion over the window.
        PointerArrived();
        redrawAll_ = dirty_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MOVED:
        // The window moved under a still pointer: off X, the next report is off by the
        // window's shift (on X the pointer's place on the screen is followed).
        skipMotion_ = true;
        redrawAll_ = dirty_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        redrawAll_ = dirty_ = true;
        break;
      default:
        break;
    }
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    skipMotion_ = true;
    redrawAll_ = dirty_ = true;
  }

  // Follows the blink clock and draws whatever changed.
  void Refresh() {
    if (frame_.SetBlinkVisible(BlinkVisible(Elapsed()))) dirty_ = true;
    if (!notice_.empty() && Elapsed() >= noticeUntil_) UpdateTitle();
    if (dirty_ && presented_ && !stopping_ && !x11::WindowGone()) Draw();
  }

  // The size the window really has: without a window manager, a switch to full screen leaves
  // the window as it was while SDL takes the whole screen's size for it.
  void MeasureWindow(const SDL_Surface* surface) {
    int width = surface->w, height = surface->h;
    if (connection_ >= 0) x11::WindowSize(width, height);
    windowWidth_ = std::min(width, surface->w);
    windowHeight_ = std::min(height, surface->h);
  }

  void Draw() {
    const Clock::time_point began = Clock::now();
    dirty_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    frame_.Refresh();
    if (surface != surface_ || surface->format->format != format_) {
      surface_ = surface;
      format_ = surface->format->format;
      redrawAll_ = true;
    }
    if (redrawAll_) MeasureWindow(surface);
    const Rect place = PictureRect(frame_.width(), frame_.height(), windowWidth_, windowHeight_, scaling_);
    if (!(place == map_.place) || frame_.width() != map_.sourceWidth || frame_.height() != map_.sourceHeight) {
      map_ = MakeScaleMap(frame_.width(), frame_.height(), place);
      redrawAll_ = true;
    }
    const bool pixelsChanged = frame_.indicesVersion() != indicesDrawn_;
    const bool coloursChanged = frame_.coloursVersion() != coloursDrawn_;
    if (!redrawAll_ && !pixelsChanged && !coloursChanged) return;
    shown_ = place;

    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
      // A window of fewer bits a pixel: draw in 32 bits and let SDL convert.
      if (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h) {
        SDL_FreeSurface(shadow_);
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (shadow_ == nullptr) return;
      }
      target = shadow_;
    }
    std::array<bool, 256> changed{};
    if (redrawAll_ || coloursChanged || target->format->format != lookupFormat_) {
      const std::array<uint32_t, 256> before = lookup_;
      BuildLookup(target->format);
      for (std::size_t i = 0; i < changed.size(); ++i) changed[i] = lookup_[i] != before[i];
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const Target pixels{static_cast<uint8_t*>(target->pixels), target->pitch};
    const bool whole = redrawAll_ || pixelsChanged;
    if (whole) {
      if (redrawAll_) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
      ScaleIndexed(frame_.indices(), lookup_, map_, pixels);
      areas_.assign(1, place);
    } else {
      // Only colours changed: only the pixels whose colour involves an attribute that moved.
      if (keysVersion_ != frame_.indicesVersion() || !(keysPlace_ == place)) {
        keys_.Build(frame_.indices(), map_);
        keysVersion_ = frame_.indicesVersion();
        keysPlace_ = place;
      }
      keys_.Recolour(lookup_, changed, pixels, areas_);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    const double converted = std::chrono::duration<double, std::micro>(Clock::now() - began).count();
    rects_.clear();
    for (const Rect& area : areas_) rects_.push_back({area.x, area.y, area.width, area.height});
    if (target != surface) {
      if (redrawAll_) SDL_BlitSurface(target, nullptr, surface, nullptr);
      else
        for (SDL_Rect area : rects_) {
          SDL_Rect to = area;
          SDL_BlitSurface(target, &area, surface, &to);
        }
    }
    if (redrawAll_) SDL_UpdateWindowSurface(window_);
    else if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    redrawAll_ = false;
    indicesDrawn_ = frame_.indicesVersion();
    coloursDrawn_ = frame_.coloursVersion();
    UpdateTitle();
    ++draws_;
    if (perf_) ReportDraw(began, place, converted);
  }

  // The timing line of a draw (HALVO_PERF=1).
  void ReportDraw(Clock::time_point began, const Rect& place, double converted) const {
    int left = place.x + place.width, top = place.y + place.height, right = place.x, bottom = place.y;
    for (const Rect& area : areas_) {
      left = std::min(left, area.x);
      top = std::min(top, area.y);
      right = std::max(right, area.x + area.width);
      bottom = std::max(bottom, area.y + area.height);
    }
    const Rect written = areas_.empty() ? Rect{} : Rect{left, top, right - left, bottom - top};
    std::fprintf(stderr,
                   "halvo-perf: draw %llu at %.6f mode %d colours %llu pixels %llu took %.0f us"
                   " place %d %d %d %d source %d %d written %d %d %d %d in %zu areas converted in %.0f us\n",
                   static_cast<unsigned long long>(draws_), WallSeconds(), frame_.mode(),
                   static_cast<unsigned long long>(coloursDrawn_),
                   static_cast<unsigned long long>(indicesDrawn_),
                   std::chrono::duration<double, std::micro>(Clock::now() - began).count(), place.x, place.y,
                   place.width, place.height, frame_.width(), frame_.height(), written.x, written.y,
                   written.width, written.height, rects_.size(), converted);
  }

  void BuildLookup(const SDL_PixelFormat* format) {
    const std::array<Colour8, 256>& colours = frame_.colours();
    for (std::size_t i = 0; i < colours.size(); ++i)
      lookup_[i] = SDL_MapRGB(format, colours[i].r, colours[i].g, colours[i].b);
    lookupFormat_ = format->format;
  }

  // "Halvo — ega, mode 9" ("— press a key" added while the program only waits for one), or for
  // two seconds where the last screenshot went.
  void UpdateTitle() {
    // Palette steps draw without changing what the title says: nothing to build then.
    const bool notice = !notice_.empty();
    if (!notice && titled_.mode == frame_.mode() && titled_.waiting == waitingForKey_) return;
    titled_ = {frame_.mode(), waitingForKey_};
    std::string title;
    if (noticeUntil_ > Elapsed()) {
      title = notice_;
    } else {
      // Appended piece by piece: GCC 12's Release build misreads a chain of `+` (-Wrestrict).
      title = "Halvo \u2014 ";
      title.append(screen::Info(frame_.adapter()).name);
      title.append(", ");
      if (frame_.mode() == 0) title.append("text");
      else title.append("mode ").append(std::to_string(frame_.mode()));
      if (waitingForKey_) title.append(" \u2014 press a key");
      notice_.clear();
    }
    if (title != title_) {
      title_ = title;
      // The same in ASCII, for window managers that read only the old title property.
      const std::string_view dash = "\u2014";
      std::string plain;
      for (std::size_t i = 0; i < title.size();) {
        if (title.compare(i, dash.size(), dash) == 0) {
          plain.push_back('-');
          i += dash.size();
        } else {
          plain.push_back(title[i++]);
        }
      }
      if (!x11::SetTitle(title_, plain)) SDL_SetWindowTitle(window_, title_.c_str());
    }
  }

  // Ctrl+F5: the shown picture as an indexed PNG in the pictures folder.
  void SaveScreenshot() {
    frame_.Refresh();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string error;
    const std::array<screen::Rgb, 256>& palette = frame_.dacColours();
    const std::optional<std::string> path = window::SaveScreenshot(
        {frame_.width(), frame_.height(), frame_.indices(), palette},
        PicturesFolder([](const char* name) { return std::getenv(name); }), local, error);
    if (path) {
      notice_ = "Halvo \u2014 screenshot saved to " + *path;
      if (perf_) std::fprintf(stderr, "halvo-perf: screenshot %s\n", path->c_str());
    } else {
      notice_ = "Halvo \u2014 no screenshot: " + error;
      std::cerr << "halvo: no screenshot: " << error << "\n";
    }
    noticeUntil_ = Elapsed() + kNoticeSeconds;
    UpdateTitle();
  }

  SDL_Window* window_;
  int connection_;  // the X connection's descriptor, -1 off X
  Composer frame_;
  const TraceFunction& trace_;
  bool perf_;
  double startOfDay_;
  Clock::time_point start_;
  std::vector<screen::InputEvent> pending_;
  bool stopping_ = false;
  bool connectionReadable_ = true;  // the last wait saw the X connection readable
  Clock::time_point lastPump_;
  bool swallowText_ = false;
  bool skipMotion_ = true;             // off X: the next SDL motion report is no motion
  bool pointerMoved_ = false;          // on X: motion reported since the place was last read
  bool pointerKnown_ = false;          // on X: the pointer's last place on the screen
  int pointerX_ = 0, pointerY_ = 0;
  bool presented_ = false;  // nothing to show before the machine's first presentation
  bool dirty_ = false, redrawAll_ = true;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* shadow_ = nullptr;
  uint32_t format_ = 0;
  ScaleMap map_;
  Rect shown_;
  std::array<uint32_t, 256> lookup_{};
  uint32_t lookupFormat_ = 0;
  ColourKeys keys_;
  uint64_t keysVersion_ = ~uint64_t{0};
  Rect keysPlace_;
  std::vector<Rect> areas_;       // written by the last draw
  std::vector<SDL_Rect> rects_;   // the same, for SDL
  int windowWidth_ = 0, windowHeight_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  std::string title_, notice_;
  bool waitingForKey_ = false;
  struct {
    int mode = -1;
    bool waiting = false;
  } titled_;  // what the title was last made from
  double noticeUntil_ = 0;
  uint64_t indicesDrawn_ = ~uint64_t{0}, coloursDrawn_ = ~uint64_t{0};
  uint64_t draws_ = 0;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// The window's first size: whole multiples of 640 x 480 that fit the screen it opens on.
FrameSize FirstSize() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return {640, 480};
  return FirstWindowSize(usable.w, usable.h);
}

}  // namespace

}  // namespace window

std::string WindowUnavailableReason() {
  static std::optional<std::string> reason;
  if (reason) return *reason;
  if (!window::Set("DISPLAY") && !window::Set("WAYLAND_DISPLAY")) {
    reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return *reason;
  }
  window::SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = "the display " + window::NamedDisplays() + " cannot be reached: " + SDL_GetError();
    return *reason;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || window::ShowsNothing(driver)) {
    reason = std::string("SDL's video driver '") + (driver != nullptr ? driver : "none") +
             "' shows nothing: unset SDL_VIDEODRIVER";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return *reason;
  }
  // Video stays initialised for the window that follows.
  reason = "";
  return *reason;
}

namespace {
// Why no window opened after the display answered, and the two ways on (as the frontend's
// choice says them).
void ReportNoWindow() { std::cerr << "halvo: " << CannotOpenWindow(SDL_GetError()) << "\n"; }
}  // namespace

int RunInWindow(const screen::MachineConfig& config, const WindowOptions& options,
                const TraceFunction& trace) {
  std::string error;
  const std::optional<ConsoleFonts> fonts = LoadConsoleFonts(error);
  if (!fonts) {
    std::cerr << "halvo: " << error << ".\n";
    return 1;
  }
  window::SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportNoWindow();
    return 1;
  }
  window::ChooseWindowSurface();
  const FrameSize size = window::FirstSize();
  std::unique_ptr<SDL_Window, window::WindowDeleter> sdlWindow(
      SDL_CreateWindow("Halvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                       size.height,
                       SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
  if (!sdlWindow) {
    ReportNoWindow();
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(sdlWindow.get(), 160, 120);
  if (SDL_Surface* icon = options.icon.empty() ? nullptr : SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint8_t*>(options.icon.data()), options.iconSize, options.iconSize, 32,
          options.iconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(sdlWindow.get(), icon);
    SDL_FreeSurface(icon);
  }
  SDL_StartTextInput();
  screen::RunResult result;
  bool closed = false;
  // Our handlers stay through the window's teardown too: a stop signal then only ends a run
  // that is ending anyway, where the default action would leave the trace's temporary behind.
  const window::StopSignals stopSignals;
  {
    window::WindowHost windowHost(sdlWindow.get(), *fonts, options, trace, window::PerfWanted());
    result = driver::RunHalvo(config, windowHost);
    closed = windowHost.stopped();
  }
  if (window::x11::WindowGone()) {
    // Destroyed from outside, or its connection broken: SDL would wait forever for the window
    // to unmap. Nothing of it is left to tidy; the process ends next.
    static_cast<void>(sdlWindow.release());
  } else {
    sdlWindow.reset();
    SDL_Quit();
  }
  // What the window showed last went with it: the text the run left on the screen (unless the
  // window was closed on purpose) stays on standard output, the failure report on standard error.
  if (!closed) std::cout << TextScreenLines(CopyDisplay(screen::Snapshot(), 0)) << std::flush;
  if (!result.report.empty()) std::cerr << result.report << "\n";
  return result.status;
}

}  // namespace host
