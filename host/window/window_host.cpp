// The window frontend: the machine's display in a resizable SDL window, its keyboard and mouse
// from the window's events, and the time of day from the host's clocks; or, in a window another
// program gives it (a screensaver's), the display alone, run after run until that program ends
// it. Here the window opens and the loop runs; the pieces the loop wires together (events.hpp,
// pointer.hpp, drawing.hpp, title.hpp, screenshot_key.hpp, timing.hpp) are beside it. The
// program waits by sleeping in poll() on the X connection until the next tick, the next blink
// change, input or a stop signal.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "driver/halvo.hpp"
#include "host/frontends.hpp"
#include "host/kit/cli/advice.hpp"
#include "host/kit/cli/quote.hpp"
#include "host/kit/input/clock.hpp"
#include "host/kit/input/signals.hpp"
#include "host/kit/picture/composer.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/screen_text.hpp"
#include "host/window/answer_deadline.hpp"
#include "host/window/child_probe.hpp"
#include "host/window/drawing.hpp"
#include "host/window/events.hpp"
#include "host/window/layout.hpp"
#include "host/window/pointer.hpp"
#include "host/window/screenshot_key.hpp"
#include "host/window/timing.hpp"
#include "host/window/title.hpp"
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
// In a window Halvo was given, nobody can press a key: a wait for one is answered, and a run
// that ended is followed by the next, after the screen it left has been shown this long.
constexpr double kEmbeddedPauseSeconds = 4.0;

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

// The X display named did not answer when asked for a connection: SDL is kept away from it.
bool x11Silent = false;
// The X display named set up a connection when asked.
bool x11Accepts = false;

// The video drivers for the displays the environment names, unless SDL_VIDEODRIVER chooses:
// SDL would otherwise fall back to drivers that show nothing when the display is unreachable.
std::string DisplayDrivers() {
  std::string drivers;
  if (Set("DISPLAY") && !x11Silent) drivers = "x11";
  if (Set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The signals that end a run do here what they do in the terminal (host/kit/input/signals.hpp): a
// stop request (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2) ends the run at the next
// polling point with 128 + its number and the trace kept whole; every other one removes the trace's
// temporary and ends the process as the signal would. A stop request also writes a byte to a pipe
// that the waits poll, so that one arriving just before a wait still ends it at once.
int wakeRead = -1, wakeWrite = -1;

void WakeTheWait() {
  AnswerDeadline::StopRequested();  // a wait for the X server, which no signal ends, too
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

// The picture is scaled on the CPU (drawing.hpp), so on X11 the window surface goes through
// shared memory without SDL's probe for OpenGL (a hidden window and context, slow to start).
// Wayland has no such surface of its own and keeps SDL's choice.
void ChooseWindowSurface() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The displays the environment names, for messages ("DISPLAY=:0").
std::string NamedDisplays() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (Set(variable))
      named +=
          (named.empty() ? "" : ", ") + std::string(variable) + "=" + Shown(std::getenv(variable));
  return named;
}

// Whether a window can open on the X display DISPLAY names, when SDL is to use it; if not, why
// not: it does not answer a request for a connection in time (SDL would wait for it forever) or
// refuses one (SDL only says "x11 not available"). Fine when it answers, or when SDL is not to
// use it. With a Wayland display named too, SDL goes there instead.
Result<> DisplayAnswers() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!Set("DISPLAY") || (chosen != nullptr && std::string_view(chosen) != "x11")) return {};
  const x11::DisplayAnswer answer = x11::AskDisplay(std::getenv("DISPLAY"));
  x11Accepts = answer == x11::DisplayAnswer::Accepts;
  x11Silent = answer == x11::DisplayAnswer::Silent;
  if (x11Accepts || (Set("WAYLAND_DISPLAY") && chosen == nullptr)) return {};
  const std::string display = "the display DISPLAY=" + Shown(std::getenv("DISPLAY"));
  if (answer == x11::DisplayAnswer::Refuses)
    return Error{display +
                 " refused a connection: no X server listens there, or it does not let Halvo in "
                 "(its XAUTHORITY, xhost)"};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(x11::kDisplayAnswerTime);
  return Error{display + " did not answer within " + std::to_string(seconds.count()) +
               " seconds: its X server hangs, or what listens there is no X server"};
}

// Whether SDL's video starts on the Wayland display, where SDL is to try one, and if not, why:
// SDL 2.26 crashes inside its start-up on a compositor that offers no seat (weston's headless
// backend), so it is started first in a child process, whose crash is only an answer. Fine when
// it started there (or could not be asked), or when SDL goes to X first and X answers.
Result<> WaylandStarts() {
  const std::string drivers =
      Set("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : DisplayDrivers();
  if (drivers.find("wayland") == std::string::npos || (drivers.starts_with("x11") && x11Accepts))
    return {};
  const ChildAnswer answer = AskInChild(
      [](int fd) {
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const char said = started ? 'y' : 'n';
        const ssize_t written = write(fd, &said, 1);
        (void)written;
      },
      x11::kDisplayAnswerTime);
  const std::string display = "the display " + NamedDisplays();
  switch (answer.kind) {
    case ChildAnswer::Kind::Died:
      return Error{"SDL's video driver crashes starting on " + display + " (" +
                   SignalName(answer.signal) +
                   "), as SDL 2.26 does where the Wayland compositor offers no seat (no keyboard "
                   "or pointer)"};
    case ChildAnswer::Kind::Silent: {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(x11::kDisplayAnswerTime);
      return Error{"SDL's video driver did not start on " + display + " within " +
                   std::to_string(seconds.count()) + " seconds"};
    }
    case ChildAnswer::Kind::Answered:
    case ChildAnswer::Kind::NotAsked: return {};  // SDL says why, if it fails
  }
  return {};
}

// The loop the machine runs on: its clock, its waits, its input and its presentations, with
// the window's pieces wired together (event mapping, pointer, drawing, title, screenshots,
// timing lines).
class WindowHost final : public screen::Host {
 public:
  WindowHost(SDL_Window* window, int connection, AnswerDeadline& deadline,
             const ConsoleFonts& fonts, const WindowOptions& options, const TraceFunction& trace,
             bool perf)
      : window_(window),
        embedded_(options.embed.into != Embedding::Into::None),
        connection_(connection),
        deadline_(deadline),
        composer_(fonts),
        pointer_(connection_ >= 0),
        drawing_(window, connection_ >= 0, options.scaling),
        timing_(perf, WallSeconds),
        trace_(trace) {}
  ~WindowHost() override { x11::Unwatch(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  double Now() override { return clock_.Now(); }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    const ServerCall call(deadline_);
    HandleQueuedEvents();
    Refresh();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  void Present(const screen::Display& display) override {
    const ServerCall call(deadline_);
    composer_.Take(display);
    presented_ = true;
    drawing_.Changed();
    Refresh();
  }

  void WaitUntil(double deadline) override {
    for (;;) {
      {
        const ServerCall call(deadline_);  // the sleep below is no wait for the server
        HandleQueuedEvents();
        Refresh();
      }
      if (!pending_.empty()) return;
      const double now = Now();
      if (now >= deadline) return;
      double wake = deadline;
      if (composer_.Blinks()) wake = std::min(wake, clock_.NextBlinkAfter(now));
      if (keyWaitEnds_) wake = std::min(wake, clock_.At(*keyWaitEnds_));
      if (const std::optional<double> ends = title_.noticeEnds())
        wake = std::min(wake, clock_.At(*ends));
      const double remaining = std::min(wake - now, kLongestWait);
      if (connection_ >= 0) {
        Sleep(remaining);
        continue;
      }
      if (remaining < kShortestEventWait) {
        // SDL's wait counts whole milliseconds: the last stretch is slept exactly, so ticks
        // keep time.
        std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
        continue;
      }
      SDL_Event event;
      const double milliseconds = std::floor((remaining - kShortestEventWait / 2) * 1000.0);
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max(milliseconds, 1.0))) == 1)
        Handle(event);
    }
  }

  // Nobody can answer a failure's "Hit any key" in a window Halvo was given.
  bool Watched() const override { return !embedded_; }

  void WaitingForKey(bool waiting) override {
    const ServerCall call(deadline_);
    if (embedded_) {
      keyWaitEnds_ =
          waiting ? std::optional<double>(clock_.Elapsed() + kEmbeddedPauseSeconds) : std::nullopt;
      return;
    }
    title_.SetWaitingForKey(waiting);
    if (presented_) UpdateTitle();
  }

  // Between two runs in a window Halvo was given: shows what the last one left for a while,
  // unless the run is stopped meanwhile.
  void Pause() {
    keyWaitEnds_.reset();
    WaitUntil(Now() + kEmbeddedPauseSeconds);
  }
  // Whether the run was stopped from outside (the window closed, an interrupt).
  bool stopped() const { return stopping_; }

  void Trace(const screen::TraceEvent& event) override {
    if (trace_) trace_(event);
  }

 private:
  void HandleQueuedEvents() {
    if (PumpDue()) {
      SDL_Event event;
      while (SDL_PollEvent(&event) == 1) Handle(event);
      lastPump_ = Clock::now();
      connectionReadable_ = false;
    }
    FollowPointer();
    if (keyWaitEnds_ && clock_.Elapsed() >= *keyWaitEnds_) {
      keyWaitEnds_.reset();
      pending_.push_back(screen::InputEvent::Keystroke("\r"));
    }
    if (StopRequest() != 0) Stop(128 + StopRequest(), "a stop signal");
    if (deadline_.cut() == Cut::Silent) Stop(1, "the display stopped answering");
    if (x11::WindowGone() && !stopping_)
      Stop(x11::DisplayClosed() ? 1 : 0,
           x11::DisplayClosed() ? "the display closed" : x11::WhyGone());
  }

  // Whether SDL's events are worth pumping: each pump reads the X connection, so the program's
  // many polling points between two waits would read it for nothing. It is pumped when the
  // last wait saw it readable, when SDL or Xlib already hold events, and otherwise at most
  // every kBusyPumpInterval, for input while the program computes without waiting.
  bool PumpDue() const {
    if (connection_ < 0 || connectionReadable_) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11::EventsQueued())
      return true;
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
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      connectionReadable_ = true;
    } else {
      // A wait that saw the connection quiet looked at it as a pump would have.
      lastPump_ = Clock::now();
    }
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
      char drained[16];
      while (read(wakeRead, drained, sizeof drained) > 0) {
      }
    }
  }

  // Ends the run from outside the program; `why` goes to the timing lines.
  // In a window Halvo was given, being stopped is how every run ends: with status 0, and the
  // window left as its owner has it.
  void Stop(int status, const char* why) {
    if (stopping_) return;
    stopping_ = true;
    if (embedded_) status = 0;
    timing_.Stopped(status, why);
    pending_.push_back(screen::InputEvent::Stop(status));
    if (!x11::WindowGone() && !x11::Unmap()) SDL_HideWindow(window_);
  }

  // What the window's owner keeps for itself when Halvo draws in a window it was given: every
  // key, the pointer and the window's own actions. Only what it says about the window counts.
  static bool OwnersOnly(WindowEvent::Kind kind) {
    using Kind = WindowEvent::Kind;
    return kind == Kind::Key || kind == Kind::Text || kind == Kind::Motion ||
           kind == Kind::Button || kind == Kind::ToggleFullScreen || kind == Kind::Screenshot;
  }

  void Handle(const SDL_Event& sdlEvent) {
    const WindowEvent event = MapEvent(sdlEvent, events_);
    using Kind = WindowEvent::Kind;
    if (embedded_ && OwnersOnly(event.kind)) return;
    switch (event.kind) {
      case Kind::Key:
        timing_.KeyKeystroke(static_cast<int>(event.key));
        pending_.push_back(screen::InputEvent::Keystroke(event.keystroke));
        break;
      case Kind::Text:
        for (char byte : event.keystroke) {
          timing_.TextKeystroke(byte);
          pending_.push_back(screen::InputEvent::Keystroke(std::string(1, byte)));
        }
        break;
      case Kind::Motion:
        if (const std::optional<PointerMove> move = pointer_.Reported(event.dx, event.dy))
          Give(*move);
        break;
      case Kind::Button:
        FollowPointer();  // the motion before the click comes first
        if (event.button >= 0) {
          timing_.ButtonChanged(event.button, event.down);
          pending_.push_back(screen::InputEvent::Press(event.button, event.down));
        }
        break;
      case Kind::PointerArrived:
        pointer_.Arrived();
        drawing_.Damaged();
        break;
      case Kind::WindowShifted:
        pointer_.Shifted();
        drawing_.Damaged();
        break;
      case Kind::Redraw: drawing_.Damaged(); break;
      case Kind::ToggleFullScreen: ToggleFullScreen(); break;
      case Kind::Screenshot: SaveScreenshot(); break;
      case Kind::Stop: Stop(0, event.why); break;
      case Kind::None: break;
    }
  }

  void FollowPointer() {
    if (embedded_) return;
    if (const std::optional<PointerMove> move = pointer_.Follow()) Give(*move);
  }

  // Gives the machine a move of the pointer over the picture shown, in its driver's units.
  void Give(const PointerMove& move) {
    const Motion motion = VirtualMotion(move.dx, move.dy, drawing_.shown(),
                                        composer_.virtualWidth(), composer_.virtualHeight());
    timing_.PointerMoved(move, motion);
    pending_.push_back(screen::InputEvent::Move(motion.dx, motion.dy));
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    pointer_.Shifted();
    // SDL puts the pointer back at its place in the window as the window changes (a warp on
    // our own connection, done by now): that move is the window's, not the user's.
    pointer_.Arrived();
    drawing_.Damaged();
  }

  // Follows the blink clock and draws whatever changed.
  void Refresh() {
    if (composer_.SetBlinkVisible(clock_.BlinkShows())) drawing_.Changed();
    if (title_.NoticeOver(clock_.Elapsed())) UpdateTitle();
    if (drawing_.due() && presented_ && !stopping_ && !x11::WindowGone()) Draw();
  }

  void Draw() {
    const std::optional<DrawReport> drawn = drawing_.Draw(composer_);
    if (!drawn) return;
    UpdateTitle();
    timing_.Drawn(*drawn);
  }

  void UpdateTitle() {
    if (embedded_) return;
    if (const std::optional<std::string> title =
            title_.Update(clock_.Elapsed(), composer_.adapter(), composer_.mode()))
      SetWindowTitle(window_, *title);
  }

  void SaveScreenshot() {
    const ScreenshotTaken taken = TakeScreenshot(composer_);
    if (taken.path) timing_.ScreenshotSaved(*taken.path);
    title_.Notice(taken.notice, clock_.Elapsed() + kNoticeSeconds);
    UpdateTitle();
  }

  SDL_Window* window_;
  bool embedded_;   // drawing into a window Halvo was given
  int connection_;  // the X connection's descriptor, -1 off X
  AnswerDeadline& deadline_;
  Composer composer_;
  EventState events_;
  Pointer pointer_;
  Drawing drawing_;
  Title title_;
  TimingLines timing_;
  const TraceFunction& trace_;
  RunClock clock_;
  std::vector<screen::InputEvent> pending_;
  bool stopping_ = false;
  bool connectionReadable_ = true;  // the last wait saw the X connection readable
  Clock::time_point lastPump_;
  bool presented_ = false;             // nothing to show before the machine's first presentation
  std::optional<double> keyWaitEnds_;  // embedded: when the wait for a key is answered
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// The window's first size on the screen it opens on (FirstWindowSize), 640 x 480 when that
// screen's usable area is unknown.
FrameSize FirstSize() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return {640, 480};
  return FirstWindowSize(usable.w, usable.h);
}

// The ordinary window: `options.geometry`'s size and place, else a size that suits the screen,
// centred; its icon, its smallest size and text input.
SDL_Window* OpenOwnWindow(const WindowOptions& options) {
  FrameSize size = FirstSize();
  int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = x;
  if (const std::optional<Geometry>& geometry = options.geometry) {
    size = {geometry->width, geometry->height};
    SDL_Rect screen{0, 0, 0, 0};
    if (geometry->x && SDL_GetDisplayBounds(0, &screen) == 0) {
      x = geometry->fromRight ? screen.x + screen.w - *geometry->x - size.width
                              : screen.x + *geometry->x;
      y = geometry->fromBottom ? screen.y + screen.h - *geometry->y - size.height
                               : screen.y + *geometry->y;
    }
  }
  SDL_Window* window = SDL_CreateWindow(
      "Halvo", x, y, size.width, size.height,
      SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window == nullptr) return nullptr;
  SDL_SetWindowMinimumSize(window, kSmallestWindow.width, kSmallestWindow.height);
  if (SDL_Surface* icon =
          options.icon.empty()
              ? nullptr
              : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(options.icon.data()),
                                                   options.iconSize, options.iconSize, 32,
                                                   options.iconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  SDL_StartTextInput();
  return window;
}

// The window Halvo was given (`embed`), for SDL to draw in; nothing, with `status` set and the
// reason said, when it is not there or not on X.
SDL_Window* OpenGivenWindow(const Embedding& embed, int& status) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") {
    std::cerr << "halvo: " << embed.named << " draws into an X window, but the display is "
              << NamedDisplays() << "; set DISPLAY to the X display the window is on\n";
    status = 1;
    return nullptr;
  }
  const uint64_t asked = embed.into == Embedding::Into::Window ? embed.window : 0;
  const x11::ForeignWindow found = x11::FindForeignWindow(std::getenv("DISPLAY"), asked);
  if (!found.exists) {
    char id[24];
    std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(asked));
    std::cerr << "halvo: " << embed.named
              << ": the display DISPLAY=" << Shown(std::getenv("DISPLAY")) << " has no window "
              << (asked != 0 ? id : "at its root")
              << "; give the ID of a window that exists (xwininfo shows them)\n";
    status = 2;
    return nullptr;
  }
  // SDL takes the X window's ID in the place of a pointer; it is never used as one.
  const auto handle = reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<uintptr_t>(found.id));
  SDL_Window* window = SDL_CreateWindowFrom(handle);
  if (window == nullptr) {
    std::cerr << "halvo: " << embed.named
              << ": SDL cannot draw into the window: " << Shown(SDL_GetError()) << "\n";
    status = 1;
  }
  return window;
}

}  // namespace

}  // namespace window

bool DisplayNamed() { return window::Set("DISPLAY") || window::Set("WAYLAND_DISPLAY"); }

Result<> WindowAvailable() {
  // Asked once: the frontend's choice and the window's check ask the same.
  static const Result<> available = []() -> Result<> {
    if (!DisplayNamed()) return Error{"neither DISPLAY nor WAYLAND_DISPLAY is set"};
    if (Result<> answers = window::DisplayAnswers(); !answers) return answers;
    window::SetHints();
    if (Result<> starts = window::WaylandStarts(); !starts) return starts;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return Error{"the display " + window::NamedDisplays() +
                   " cannot be reached: " + Shown(SDL_GetError())};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || window::ShowsNothing(driver)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return Error{std::string("SDL's video driver '") +
                   Shown(driver != nullptr ? driver : "none") +
                   "' shows nothing: unset SDL_VIDEODRIVER"};
    }
    if (SDL_DisplayMode mode{};
        SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format == SDL_PIXELFORMAT_UNKNOWN) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return Error{"the display " + window::NamedDisplays() +
                   " has a screen whose colours SDL cannot draw in (fewer than 15 bits a pixel); "
                   "give it a screen of 24-bit colour (e.g. Xvfb -screen 0 1280x1024x24)"};
    }
    // Video stays initialised for the window that follows.
    return {};
  }();
  return available;
}

namespace {
// Why no window opened after the display answered, and the two ways on (as the frontend's
// choice says them).
void ReportNoWindow() { std::cerr << "halvo: " << CannotOpenWindow(Shown(SDL_GetError())) << "\n"; }
}  // namespace

int RunInWindow(const screen::MachineConfig& config, const WindowOptions& options,
                const TraceFunction& trace) {
  const Result<ConsoleFonts> fonts = LoadConsoleFonts();
  if (!fonts) {
    std::cerr << "halvo: " << fonts.error() << ".\n";
    return 1;
  }
  window::SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportNoWindow();
    return 1;
  }
  window::ChooseWindowSurface();
  const bool embedded = options.embed.into != Embedding::Into::None;
  int status = 0;
  std::unique_ptr<SDL_Window, window::WindowDeleter> sdlWindow(
      embedded ? window::OpenGivenWindow(options.embed, status) : window::OpenOwnWindow(options));
  if (!sdlWindow) {
    if (status == 0) {
      ReportNoWindow();
      status = 1;
    }
    SDL_Quit();
    return status;
  }
  screen::RunResult result;
  bool closed = false;
  // Our handlers stay through the window's teardown too: a stop signal then only ends a run
  // that is ending anyway, where the default action would leave the trace's temporary behind.
  const window::StopSignals stopSignals;
  const int connection = window::x11::Watch(sdlWindow.get());
  if (embedded) window::x11::Embed();
  window::AnswerDeadline deadline(connection);
  if (StopRequest() != 0) window::AnswerDeadline::StopRequested();  // one came before it
  {
    window::WindowHost windowHost(sdlWindow.get(), connection, deadline, *fonts, options, trace,
                                  window::PerfWanted());
    for (;;) {
      result = driver::RunHalvo(config, windowHost);
      closed = windowHost.stopped();
      if (!embedded || closed) break;
      // The run ended by itself (no graphics mode, a failure): its report goes to the owner's
      // log, its screen stays a while, and the next run starts.
      if (!result.report.empty()) std::cerr << result.report << "\n";
      windowHost.Pause();
      if (windowHost.stopped()) break;
    }
  }
  if (window::x11::WindowGone()) {
    // Destroyed from outside, or its connection broken: SDL would wait forever for the window
    // to unmap. Nothing of it is left to tidy; the process ends next.
    static_cast<void>(sdlWindow.release());
  } else {
    const window::ServerCall call(deadline);
    sdlWindow.reset();
    SDL_Quit();
  }
  if (deadline.cut() == window::Cut::Silent) {
    std::cerr << "halvo: " << kDisplayStoppedAnsweringMessage << ".\n";
    return 1;
  }
  // A connection cut for a stop request is no display gone: the status is the request's.
  if (deadline.cut() == window::Cut::None && window::x11::DisplayClosed()) {
    std::cerr << "halvo: " << kDisplayClosedMessage << ".\n";
    return 1;
  }
  if (embedded) return 0;
  // What the window showed last went with it: the text the run left on the screen (unless the
  // window was closed on purpose) stays on standard output, the failure report on standard error.
  if (!closed) std::cout << TextScreenLines(CopyDisplay(screen::Snapshot(), 0)) << std::flush;
  if (!result.report.empty()) std::cerr << result.report << "\n";
  return result.status;
}

}  // namespace host
