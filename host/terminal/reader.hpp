// The run's input from the terminal: its bytes read, decoded and handed on as the program's
// keystrokes and mouse motion, the stop requests (Ctrl+C, a signal, the terminal hung up) as
// stop events, and the wait for more of it. It reads a bounded chunk at a time and hands on at
// most a keyboard buffer's keys a poll, so that its memory stays flat under any typing rate.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/detect.hpp"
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
  // Waits up to `milliseconds` for input, or for `writable` (when not -1) to take output;
  // returns early on a signal or a lost terminal.
  void Wait(int milliseconds, int writable);

  // Reads the terminal's answers out of the input with `reader` (what came so far) until the
  // device attributes have been answered `awaited` times in all or the run reaches `deadline`
  // (seconds since it began): a terminal still starting up answers late.
  void AwaitAnswers(AnswerReader reader, int awaited, double deadline);
  // Whether answers are still awaited.
  bool awaiting() const { return awaited_ > 0; }
  // The answers that came; true once the awaited ones have all come (then no more are read).
  bool TakeAnswered() { return std::exchange(answered_, false); }
  const AnswerReader& answerReader() const { return answers_; }
  // When a kept Escape counts as the key (seconds since the run began), if one is kept.
  std::optional<double> EscapeDeadline() const { return decoder_.Deadline(); }
  // Whether a stop request waits to be handed on.
  bool StopPending() const;

  // The exit status a stop request (Ctrl+C, a signal) asked for; 0 when there was none.
  int stopStatus() const { return stopStatus_; }

 private:
  void Stop(int status, std::vector<screen::InputEvent>& events);
  void Read(double now, PointerScale scale, std::vector<screen::InputEvent>& events);
  // What of `bytes` was typed, the answers awaited taken out.
  std::string_view Typed(std::string_view bytes, double now);

  InputDecoder decoder_;
  PointerTracker pointer_;
  std::vector<DecodedInput> early_;  // typed while the terminal was asked
  std::vector<DecodedInput> decoded_;
  AnswerReader answers_;
  std::string typed_;
  int awaited_ = 0;
  double answersDeadline_ = 0;
  bool answered_ = false;
  bool stopSent_ = false;
  bool hungUp_ = false, hangUpSent_ = false;
  int stopStatus_ = 0;
};

}  // namespace host::terminal
