// The terminal as a run holds it: raw mode and the screen modes taken at the start and given
// back as they were on every way out (the end, a failure, every signal that ends the process)
// and while the run is stopped (Ctrl+Z, SIGTSTP), then taken again when it continues; the
// signals that ask for the screen to be drawn anew; and the writes to it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/input/signals.hpp"

namespace host::terminal {

// The descriptor the run writes to: the terminal opened again without blocking (its own open
// file, so that the shell's stays as it was), else standard output.
int OutputDescriptor();

// Writes all of `bytes` to the terminal, waiting while it is busy, but no longer than
// `deadlineMs` in all; false when not all of it went. Async-signal-safe.
bool WriteAll(std::string_view bytes, int deadlineMs);

// Writes what the terminal takes of `bytes` now; the count written (0 when it takes nothing, or
// is lost: `lost` says which). Async-signal-safe.
std::size_t WriteNow(std::string_view bytes, bool& lost);

// What closes any sequence a frame given up was cut in: a string terminator (harmless, if
// logged by some terminals, where there was none).
inline constexpr std::string_view kCutFrame = "\x1b\\";

// Notes whether a frame is partly written, so that giving the terminal back first closes any
// sequence it was cut in.
void NoteFrameOpen(bool open);

// Whether the screen must be drawn anew (a resize, or the run went on after a stop) since the
// last call; the request is taken. After a stop, raw mode and the screen modes are taken again
// first (the shell may have put its own back).
bool TakeRedrawRequest();
// Whether such a request waits (it is not taken).
bool RedrawRequested();

// The handlers of the run, and the ones before it put back when it ends: the kit's for every
// signal that ends the process, each giving the terminal back first (a stop request ends the run
// at its next polling point, where the session gives it back), and the terminal's own for a
// resize, a stop and the continuation.
class SignalHandlers {
 public:
  SignalHandlers();
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };
  void Install(int signal, void (*handler)(int), int flags);
  RunSignals ending_;
  std::vector<Saved> saved_;
};

// Raw mode and the alternate screen for as long as it lives. From a background process group the
// run stops (SIGTTOU) until it is brought to the foreground, then takes the terminal.
class TerminalSession {
 public:
  explicit TerminalSession(const termios& original);
  ~TerminalSession();
  // Whether raw mode was taken; when not, errno says why.
  bool taken() const { return taken_; }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

 private:
  bool taken_ = false;
};

// SIGTSTP held back for as long as it lives: a stop gives the terminal back between frames, not
// inside one.
class SuspendHeld {
 public:
  SuspendHeld();
  ~SuspendHeld();
  SuspendHeld(const SuspendHeld&) = delete;
  SuspendHeld& operator=(const SuspendHeld&) = delete;

 private:
  sigset_t suspend_;
};

}  // namespace host::terminal
