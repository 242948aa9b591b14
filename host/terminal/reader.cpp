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
// The bytes read a poll: the program polls often, so a flood of input is taken in steps.
constexpr std::size_t kChunk = 4096;
// The keys handed on a poll: the machine's keyboard buffer holds 15, and drops the rest.
constexpr std::size_t kMostKeys = 16;

}  // namespace

TerminalInput::TerminalInput(std::string_view typed) {
  if (!typed.empty()) decoder_.Feed(typed.substr(0, kChunk), 0, early_);
}

void TerminalInput::AwaitAnswers(AnswerReader reader, int awaited, double deadline) {
  answers_ = std::move(reader);
  awaited_ = awaited;
  answersDeadline_ = deadline;
}

std::string_view TerminalInput::Typed(std::string_view bytes, double now) {
  if (awaited_ == 0) return bytes;
  answers_.Feed(bytes);
  if (answers_.attributeAnswers() >= awaited_) {
    awaited_ = 0;
    answered_ = true;
  } else if (now >= answersDeadline_) {
    awaited_ = 0;  // given up: a sequence begun is typed
    answers_.Finish();
  }
  typed_ = answers_.TakeTyped();
  return typed_;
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

void TerminalInput::Wait(int milliseconds, int writable) {
  if (hungUp_) {  // nothing to wait for on a lost terminal
    const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  pollfd ends[2] = {{STDIN_FILENO, POLLIN, 0}, {writable, POLLOUT, 0}};
  if (poll(ends, writable >= 0 ? 2 : 1, milliseconds) > 0 &&
      (ends[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    hungUp_ = true;
}

void TerminalInput::Read(double now, PointerScale scale, std::vector<screen::InputEvent>& events) {
  char buffer[kChunk];
  decoded_.clear();
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(Typed(std::string_view(buffer, static_cast<std::size_t>(got)), now), now,
                    decoded_);
      break;  // the rest at the next poll
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) hungUp_ = true;
    if (awaited_ > 0 && now >= answersDeadline_)
      decoder_.Feed(Typed({}, now), now, decoded_);  // given up on the answers
    break;
  }
  decoder_.Expire(now, decoded_);
  if (!early_.empty()) {
    decoded_.insert(decoded_.begin(), early_.begin(), early_.end());
    early_.clear();
  }
  std::size_t keys = 0;
  for (const DecodedInput& input : decoded_) {
    switch (input.kind) {
      case DecodedInput::Kind::Key:
        if (++keys <= kMostKeys) events.push_back(screen::InputEvent::Keystroke(input.key));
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
