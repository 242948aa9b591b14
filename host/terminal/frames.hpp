// The run's frames on the terminal, written without blocking, so that a terminal that reads
// slowly or not at all holds at most one frame and never the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::terminal {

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
  // The run's last output, within half a second whatever the terminal does: what is left of the
  // frame being written (then cut), `farewell`, and where the terminal `answers`, everything it
  // still sends up to the answer of a last question, so that nothing is left for the shell.
  void End(std::string_view farewell, bool answers);
  std::size_t bytesSent() const { return bytesSent_; }

 private:
  std::string pending_;
  std::size_t sent_ = 0;
  std::size_t bytesSent_ = 0;
};

}  // namespace host::terminal
