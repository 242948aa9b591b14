// The window's hold on its X connection: error handling, the connection's descriptor, the
// window's destruction, its title, its unmapping, its size as the X server has it, the two
// pictures kept on the server for redraws between them, and another client's window drawn in.
#include "host/window/x11.hpp"

// Ours first: Xlib's headers define macros (None, Bool, Status) that clash with names in them.
#include "host/kit/files/trace.hpp"
#include "host/kit/input/signals.hpp"
#include "host/window/answer_deadline.hpp"
#include "host/window/child_probe.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace host::window::x11 {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);

ErrorHandler previousError = nullptr;
IoErrorHandler previousIoError = nullptr;
bool installed = false;

// The window being watched; only ever touched on the thread that runs the window.
Display* watchedDisplay = nullptr;
::Window watchedWindow = 0;
bool gone = false;
bool connectionBroke = false;  // gone because the X connection broke: the display closed
char goneWhy[96] = "";         // what said it had gone, for the timing lines
bool leaving = false;          // the window is being taken down on purpose
bool embedded = false;         // the watched window is another client's

// The pictures kept on the server, with the serials of the requests that made them: an error
// from one of those, or from a copy (only they are copied), says they cannot serve.
struct KeptPictures {
  Pixmap pictures[2] = {0, 0};
  GC clip = nullptr;
  Rect place;
  unsigned long madeFrom = 0, madeTo = 0;
  bool failed = false;
} kept;

bool FromKeptPictures(const XErrorEvent& error) {
  return (error.serial >= kept.madeFrom && error.serial < kept.madeTo) ||
         error.request_code == X_CopyArea;
}

// A request naming a window that no longer exists fails with one of these. They are what a
// window that vanished under SDL leaves behind, never a fault of ours: ignored.
bool FromVanishedWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

int OnError(Display* display, XErrorEvent* error) {
  if (display == watchedDisplay && FromKeptPictures(*error)) {
    kept.failed = true;  // drawn through SDL again from the next draw on
    return 0;
  }
  if (FromVanishedWindow(*error)) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow && !gone) {
      gone = true;
      std::snprintf(goneWhy, sizeof goneWhy, "X error %d of request %d naming the window",
                    error->error_code, error->request_code);
    }
    return 0;
  }
  return previousError != nullptr ? previousError(display, error) : 0;
}

// The watched connection broke (its client was killed from outside): the run ends as after a
// close. Any other connection's break goes to Xlib's handler, which reports it.
int OnIoError(Display* display) {
  if (display == watchedDisplay) {
    if (!gone) std::snprintf(goneWhy, sizeof goneWhy, "the X connection broke");
    gone = true;
    connectionBroke = true;
    return 0;
  }
  return previousIoError != nullptr ? previousIoError(display) : 0;
}

// Xlib calls this after the I/O error handler; returning, instead of exit(1), leaves the
// connection marked broken, so that every later call on it does nothing.
void OnIoErrorExit(Display* display, void* data) {
  (void)display;
  (void)data;
  if (leaving) {
    // SDL may be waiting for the window to unmap, which it would do forever. The trace is
    // whole by now (the run's end completed it); any other unfinished file goes.
    const Cut cut = AnswerDeadline::ConnectionCut();
    constexpr char kClosed[] =
        "halvo: the display closed (the X server went away) while the window was closing.\n";
    constexpr char kSilent[] =
        "halvo: the display stopped answering while the window was closing.\n";
    if (cut != Cut::Stop) {
      const std::string_view message = cut == Cut::Silent ? kSilent : kClosed;
      const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
      (void)written;
    }
    RemoveUnfinishedFiles();
    // Cut for a stop request: the status is the request's, as after any stopped run.
    _exit(cut == Cut::Stop && StopRequest() != 0 ? 128 + StopRequest() : 1);
  }
}

// In the child that asks a display: a broken connection only ends it.
int ChildIoError(Display* display) {
  (void)display;
  _exit(1);
}

}  // namespace

DisplayAnswer AskDisplay(const char* name, std::chrono::milliseconds wait) {
  const ChildAnswer answer = AskInChild(
      [name](int fd) {
        XSetIOErrorHandler(ChildIoError);
        const char said = XOpenDisplay(name) != nullptr ? 'y' : 'n';
        const ssize_t written = write(fd, &said, 1);
        (void)written;
      },
      wait);
  switch (answer.kind) {
    case ChildAnswer::Kind::NotAsked: return DisplayAnswer::Accepts;  // cannot ask: SDL will
    case ChildAnswer::Kind::Silent: return DisplayAnswer::Silent;
    case ChildAnswer::Kind::Answered:
      if (answer.said == "y") return DisplayAnswer::Accepts;
      break;
    case ChildAnswer::Kind::Died: break;
  }
  return DisplayAnswer::Refuses;
}

void InstallErrorHandlers() {
  if (installed) return;
  installed = true;
  previousError = XSetErrorHandler(OnError);
  previousIoError = XSetIOErrorHandler(OnIoError);
}

int Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  watchedDisplay = info.info.x11.display;
  watchedWindow = info.info.x11.window;
  gone = false;
  connectionBroke = false;
  goneWhy[0] = '\0';
  XSetIOErrorExitHandler(watchedDisplay, OnIoErrorExit, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return ConnectionNumber(watchedDisplay);
}

void Unwatch() {
  watchedWindow = 0;
  leaving = true;
}

ForeignWindow FindForeignWindow(const char* name, uint64_t id) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return {};
  const ::Window asked = id != 0 ? static_cast<::Window>(id) : DefaultRootWindow(display);
  XWindowAttributes attributes{};
  ForeignWindow found;
  // A window that does not exist fails with BadWindow, which the handlers let pass.
  if (XGetWindowAttributes(display, asked, &attributes) != 0)
    found = {.exists = true, .id = asked, .width = attributes.width, .height = attributes.height};
  XCloseDisplay(display);
  return found;
}

void Embed() {
  if (watchedDisplay == nullptr || watchedWindow == 0) return;
  embedded = true;
  XSelectInput(watchedDisplay, watchedWindow, StructureNotifyMask | ExposureMask);
  XFlush(watchedDisplay);
}

bool Unmap() {
  if (watchedDisplay == nullptr || watchedWindow == 0) return false;
  if (embedded) return true;
  if (!gone) {
    XUnmapWindow(watchedDisplay, watchedWindow);
    XFlush(watchedDisplay);
  }
  return true;
}

bool WindowGone() { return gone; }

const char* WhyGone() { return goneWhy; }

bool DisplayClosed() {
  // The server also breaks the connection of a client killed on purpose (xkill), which is a
  // close like any other: only a display that no longer answers has closed.
  static bool asked = false, closed = false;
  if (!connectionBroke || watchedDisplay == nullptr) return false;
  if (!asked) {
    asked = true;
    closed = AskDisplay(DisplayString(watchedDisplay)) != DisplayAnswer::Accepts;
  }
  return closed;
}

bool IsDestroyOfWatched(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11 || watchedWindow == 0)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != watchedWindow) return false;
  if (!gone) std::snprintf(goneWhy, sizeof goneWhy, "destroyed from outside");
  gone = true;
  return true;
}

bool PointerPlace(int& x, int& y) {
  if (watchedDisplay == nullptr || watchedWindow == 0 || gone) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(watchedDisplay, watchedWindow, &root, &child, &rootX, &rootY, &windowX,
                    &windowY, &buttons) == 0)
    return false;  // on another screen
  x = rootX;
  y = rootY;
  return true;
}

bool SetTitle(const std::string& utf8, const std::string& plain) {
  if (watchedDisplay == nullptr || watchedWindow == 0) return false;
  if (gone || embedded) return true;
  const Atom name = XInternAtom(watchedDisplay, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(watchedDisplay, "UTF8_STRING", False);
  XChangeProperty(watchedDisplay, watchedWindow, name, utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XStoreName(watchedDisplay, watchedWindow, plain.c_str());
  XFlush(watchedDisplay);
  return true;
}

bool WindowSize(int& width, int& height) {
  if (watchedDisplay == nullptr || watchedWindow == 0 || gone) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(watchedDisplay, watchedWindow, &root, &x, &y, &w, &h, &border, &depth) == 0)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool EventsQueued() {
  if (watchedDisplay == nullptr || gone) return false;
  return XEventsQueued(watchedDisplay, QueuedAlready) > 0;
}

}  // namespace host::window::x11

namespace host::window::x11 {

namespace {

// Puts a picture of `place`'s size into a new pixmap; 0 when the image cannot be described.
Pixmap UploadPicture(const XWindowAttributes& window, const uint8_t* pixels, int pitch,
                     const Rect& place, GC gc) {
  XImage* image = XCreateImage(watchedDisplay, window.visual, static_cast<unsigned>(window.depth),
                               ZPixmap, 0, nullptr, static_cast<unsigned>(place.width),
                               static_cast<unsigned>(place.height), 32, pitch);
  if (image == nullptr) return 0;
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  Pixmap pixmap = 0;
  if (image->bits_per_pixel == 32 && image->byte_order == native) {
    pixmap =
        XCreatePixmap(watchedDisplay, watchedWindow, static_cast<unsigned>(place.width),
                      static_cast<unsigned>(place.height), static_cast<unsigned>(window.depth));
    image->data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
    XPutImage(watchedDisplay, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(place.width),
              static_cast<unsigned>(place.height));
  }
  image->data = nullptr;  // the caller's
  XDestroyImage(image);
  return pixmap;
}

}  // namespace

bool KeepPictures(const uint8_t* first, const uint8_t* second, int pitch, const Rect& place,
                  std::span<const Rect> differ) {
  DropKeptPictures();
  if (watchedDisplay == nullptr || watchedWindow == 0 || gone || place.width <= 0 ||
      place.height <= 0)
    return false;
  XWindowAttributes window{};
  if (XGetWindowAttributes(watchedDisplay, watchedWindow, &window) == 0 ||
      (window.depth != 24 && window.depth != 32))
    return false;
  kept.madeFrom = NextRequest(watchedDisplay);
  kept.madeTo = ~0UL;  // until the requests are all answered
  kept.failed = false;
  kept.place = place;
  XGCValues values{};
  values.graphics_exposures = False;  // no event for each copy
  kept.clip = XCreateGC(watchedDisplay, watchedWindow, GCGraphicsExposures, &values);
  kept.pictures[0] = UploadPicture(window, first, pitch, place, kept.clip);
  kept.pictures[1] = UploadPicture(window, second, pitch, place, kept.clip);
  std::vector<XRectangle> rectangles;
  rectangles.reserve(differ.size());
  for (const Rect& area : differ)
    rectangles.push_back({static_cast<short>(area.x), static_cast<short>(area.y),
                          static_cast<unsigned short>(area.width),
                          static_cast<unsigned short>(area.height)});
  XSetClipRectangles(watchedDisplay, kept.clip, place.x, place.y, rectangles.data(),
                     static_cast<int>(rectangles.size()), YXBanded);
  XSync(watchedDisplay, False);  // any error of these is in
  kept.madeTo = NextRequest(watchedDisplay);
  if (kept.failed || kept.pictures[0] == 0 || kept.pictures[1] == 0 || gone) {
    DropKeptPictures();
    return false;
  }
  return true;
}

bool ShowKeptPicture(bool second) {
  if (kept.clip == nullptr || kept.failed || gone) {
    DropKeptPictures();
    return false;
  }
  XCopyArea(watchedDisplay, kept.pictures[second ? 1 : 0], watchedWindow, kept.clip, 0, 0,
            static_cast<unsigned>(kept.place.width), static_cast<unsigned>(kept.place.height),
            kept.place.x, kept.place.y);
  XFlush(watchedDisplay);
  return true;
}

void DropKeptPictures() {
  if (watchedDisplay != nullptr && !connectionBroke) {
    for (Pixmap& picture : kept.pictures)
      if (picture != 0) XFreePixmap(watchedDisplay, picture);
    if (kept.clip != nullptr) XFreeGC(watchedDisplay, kept.clip);
  }
  kept = KeptPictures{};
}

}  // namespace host::window::x11
