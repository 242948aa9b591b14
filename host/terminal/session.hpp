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

// The run's frames, written without blocking: what the terminal does not take at once is kept
// and written as it drains, and the next frame waits (the host draws none while one is pending),
// so that a slow or stopped reader holds at most one frame and never the run.
class FrameOutput {
 public:
  // Sends `bytes` after anything still pending, as far as the terminal takes them now.
  void Send(std::string_view bytes);
  // Writes what of the pending bytes the terminal takes now; true when none are left.
  bool Flush();
  bool pending() const { return sent_ < pending_.size(); }
  // Gives up the rest of the frame being written: a string terminator closes any sequence it
  // was cut in (harmless where none was).
  void Cut();
  // Writes the pending bytes for up to `deadlineMs`; true when all went, else the frame is cut.
  bool Finish(int deadlineMs);
  std::size_t bytesSent() const { return bytesSent_; }

 private:
  std::string pending_;
  std::size_t sent_ = 0;
  std::size_t bytesSent_ = 0;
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
