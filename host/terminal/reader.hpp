// The run's input from the terminal: its bytes read, decoded and handed on as the program's
// keystrokes and mouse motion, the stop requests (Ctrl+C, a signal, the terminal hung up) as
// stop events, and the wait for more of it.
#pragma once

#include <string_view>
#include <vector>

#include "host/terminal/input.hpp"
#include "host/terminal/pointer.hpp"
#include "screen/host.hpp"

namespace host::terminal {

class TerminalInput {
 public:
  // `typed`: what was typed while the terminal was asked what it draws, handed on first.
  explicit TerminalInput(std::string_view typed);

  // Appends what came since the last call (`now`: seconds since the run began), a stop request
  // first; mouse motion in virtual pixels by `scale`.
  void Poll(double now, PointerScale scale, std::vector<screen::InputEvent>& events);
  // Waits up to `milliseconds` for input; returns early on a signal or a lost terminal.
  void Wait(int milliseconds);
  // When a kept Escape counts as the key (seconds since the run began), if one is kept.
  std::optional<double> EscapeDeadline() const { return decoder_.Deadline(); }
  // Whether a stop request waits to be handed on.
  bool StopPending() const;

  // The exit status a stop request (Ctrl+C, a signal) asked for; 0 when there was none.
  int stopStatus() const { return stopStatus_; }

 private:
  void Stop(int status, std::vector<screen::InputEvent>& events);
  void Read(double now, PointerScale scale, std::vector<screen::InputEvent>& events);

  InputDecoder decoder_;
  PointerTracker pointer_;
  std::vector<DecodedInput> early_;  // typed while the terminal was asked
  bool stopSent_ = false;
  bool hungUp_ = false, hangUpSent_ = false;
  int stopStatus_ = 0;
};

}  // namespace host::terminal
