// Reading the terminal during the run: raw-mode bytes decoded into the program's input, and the
// ways a run is asked to stop.
#include "host/terminal/reader.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/kit/input/signals.hpp"

namespace host::terminal {

namespace {

constexpr int kStatusInterrupted = 130;  // 128 + SIGINT, what Ctrl+C ends with

}  // namespace

TerminalInput::TerminalInput(std::string_view typed) {
  if (!typed.empty()) decoder_.Feed(typed, 0, early_);
}

bool TerminalInput::StopPending() const { return StopRequest() != 0 && !stopSent_; }

void TerminalInput::Stop(int status, std::vector<screen::InputEvent>& events) {
  if (stopStatus_ == 0) stopStatus_ = status;
  events.push_back(screen::InputEvent::Stop(status));
}

void TerminalInput::Poll(double now, PointerScale scale, std::vector<screen::InputEvent>& events) {
  if (StopPending()) {
    stopSent_ = true;
    Stop(128 + StopRequest(), events);
  }
  if (hungUp_ && !hangUpSent_) {
    hangUpSent_ = true;
    NoteStopRequest(SIGHUP);  // the SIGHUP that follows the hang-up is this request again
    Stop(128 + SIGHUP, events);
  }
  Read(now, scale, events);
}

void TerminalInput::Wait(int milliseconds) {
  if (hungUp_) {  // nothing to wait for on a lost terminal
    const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, milliseconds) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    hungUp_ = true;
}

void TerminalInput::Read(double now, PointerScale scale, std::vector<screen::InputEvent>& events) {
  char buffer[4096];
  std::vector<DecodedInput> decoded;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), now, decoded);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) hungUp_ = true;
    break;
  }
  decoder_.Expire(now, decoded);
  if (!early_.empty()) {
    decoded.insert(decoded.begin(), early_.begin(), early_.end());
    early_.clear();
  }
  for (const DecodedInput& input : decoded) {
    switch (input.kind) {
      case DecodedInput::Kind::Key:
        events.push_back(screen::InputEvent::Keystroke(input.key));
        break;
      case DecodedInput::Kind::Interrupt: Stop(kStatusInterrupted, events); break;
      case DecodedInput::Kind::Suspend:  // what the terminal does in cooked mode
        kill(0, SIGTSTP);
        break;
      case DecodedInput::Kind::Mouse: pointer_.Report(input.mouse, scale, events); break;
    }
  }
}

}  // namespace host::terminal
