// The terminal as a run holds it: raw mode and the screen modes taken at the start and given
// back as they were on every way out (the end, a failure, every signal that ends the process)
// and while the run is stopped (Ctrl+Z, SIGTSTP), then taken again when it continues; the
// signals that ask for the screen to be drawn anew; and the writes to it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <vector>

#include "host/kit/input/signals.hpp"

namespace host::terminal {

// Writes all of `bytes` to `fd`, waiting while the terminal is busy; gives up on a lost terminal.
// Async-signal-safe.
void WriteAll(int fd, const char* bytes, std::size_t size);

// Whether the terminal takes more output now.
bool OutputWritable();

// Whether the screen must be drawn anew (a resize, or the run went on after a stop) since the
// last call; the request is taken.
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

// Raw mode and the alternate screen for as long as it lives.
class TerminalSession {
 public:
  explicit TerminalSession(const termios& original);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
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
