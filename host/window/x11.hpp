// The window's hold on its X connection: error handlers under which a window that vanishes
// (closed while a message to it is under way, destroyed from outside, its client killed) ends
// the run as a close does instead of Xlib ending the process, and the connection's descriptor,
// so that waits sleep in poll() and no wake-up message is ever sent to the window. Beside them,
// what SDL does not do well enough on X: the title in UTF-8, unmapping without waiting, the
// window's real size, whether Xlib holds events already read, two pictures kept on the
// server, which a redraw between them copies without sending a pixel, and another client's window
// to draw into, looked for first and then heard of only for its size and its end.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "host/kit/picture/layout.hpp"

namespace host::window::x11 {

// What a display said when it was asked for a connection.
enum class DisplayAnswer : uint8_t {
  Accepts,  // a connection was set up: a window can open there
  Refuses,  // no connection (no server there, or not allowed): SDL says why
  Silent,   // no word within the time given: a server that hangs, or a socket that never speaks
};

// How long a display may take to set up a connection before it is taken for silent.
inline constexpr std::chrono::milliseconds kDisplayAnswerTime{4000};

// Asks the X display `name` for a connection as Xlib does (its authority, its socket), in a
// child process, so that a display that never answers cannot hang the program: the child is
// ended after `wait`.
DisplayAnswer AskDisplay(const char* name, std::chrono::milliseconds wait = kDisplayAnswerTime);

// A window to draw into that some other client owns, as the display has it.
struct ForeignWindow {
  bool exists = false;
  uint64_t id = 0;  // the root window's when asked for it
  int width = 0, height = 0;
};

// Asks the X display `name`, on a connection of its own, for the window `id`, or for the root
// window of its default screen when `id` is 0. The error handlers must be installed first.
ForeignWindow FindForeignWindow(const char* name, uint64_t id);

// The watched window is another client's (SDL_CreateWindowFrom selects no events on it): this
// client hears of its size, place, exposure and destruction and of nothing else (the keys and the
// pointer are its owner's), and changes nothing else of it.
void Embed();

// Installs the error handlers. Must run before SDL's video first starts: SDL keeps the handler
// it finds then and puts it back before it closes its connections. Safe to call again.
void InstallErrorHandlers();

// Starts watching `window` (errors naming it, its destruction, its connection breaking) and
// asks SDL for the raw X events that say it was destroyed. Returns the descriptor of the
// window's X connection, or -1 when the window is not on X.
int Watch(SDL_Window* window);

// Stops watching: the window is about to be destroyed on purpose. Should its connection break
// after this, while SDL may be waiting on it, the process ends at once with status 1, leaving
// no half-written file.
void Unwatch();

// Takes the watched window off the screen without waiting for the server to confirm it (SDL's
// own hiding waits, and would wait forever on a connection that breaks meanwhile). False off X.
// A foreign window stays as its owner has it (true).
bool Unmap();

// Whether the watched window has gone: destroyed from outside, or its connection broken.
bool WindowGone();
// What told that the watched window had gone (empty while it has not).
const char* WhyGone();
// Whether it went because the display closed: its X connection broke and the display no longer
// answers (the X server went away). A connection the server cut while it still answers is a
// client killed from outside, as xkill does: a close. Asked once, after the break.
bool DisplayClosed();

// Looks at one SDL event; true when it is the X event that destroyed the watched window.
bool IsDestroyOfWatched(const SDL_Event& event);

// The pointer's place on the screen as the X server has it now (XQueryPointer on the window's
// connection); false when it is not known (off X, on another screen).
bool PointerPlace(int& x, int& y);

// Sets the watched window's title: `utf8` as the desktop shows it (_NET_WM_NAME), `plain`
// (ASCII) for the old WM_NAME. SDL's own title goes through the C locale, which turns every
// character beyond ASCII into something else. False off X; a foreign window keeps its own.
bool SetTitle(const std::string& utf8, const std::string& plain);

// The watched window's size as the X server has it; false (and nothing changed) when unknown.
bool WindowSize(int& width, int& height);

// Whether events already read from the watched connection wait in Xlib's queue, where a poll()
// of the descriptor would not see them.
bool EventsQueued();

// Keeps two pictures of the watched window on the X server as pixmaps of its depth, with a clip
// of `differ` (areas in the picture, banded: by rows, then columns), so that showing one over
// the other copies those areas alone. Each picture is `place`'s size in 32-bit pixels of the
// window's format, rows of `pitch` bytes. False, and nothing kept, off X, when the window's
// pixels are not 32 bits in this machine's byte order, or when the server fails a request.
bool KeepPictures(const uint8_t* first, const uint8_t* second, int pitch, const Rect& place,
                  std::span<const Rect> differ);
// Copies the kept `second` picture (else the first) onto the window through the clip, and sends
// it. False, and nothing kept any more, when none is kept or the server failed a request on them.
bool ShowKeptPicture(bool second);
// Frees the kept pictures (nothing when none are kept).
void DropKeptPictures();

}  // namespace host::window::x11
