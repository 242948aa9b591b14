// Writing the run's frames: as far as the terminal takes them now, the rest as it drains.
#include "host/terminal/frames.hpp"

#include <unistd.h>

#include "host/terminal/detect.hpp"
#include "host/terminal/session.hpp"

namespace host::terminal {

namespace {

// How long the end gives the frame being written, then the farewell, and the answers.
constexpr int kLastFrameMs = 150;
constexpr int kDrainMs = 150;

}  // namespace

namespace {}  // namespace

void FrameOutput::Send(std::string_view bytes) {
  if (!pending()) {
    pending_.clear();
    sent_ = 0;
  }
  pending_.append(bytes);
  Flush();
}

bool FrameOutput::Flush() {
  const SuspendHeld held;  // a stop gives the terminal back between writes, not inside one
  while (pending()) {
    bool lost = false;
    const std::size_t written = WriteNow(std::string_view(pending_).substr(sent_), lost);
    sent_ += written;
    bytesSent_ += written;
    if (lost) sent_ = pending_.size();  // nothing will take it
    if (written == 0) break;
  }
  if (!pending()) {
    pending_.clear();
    sent_ = 0;
  }
  NoteFrameOpen(pending() && sent_ > 0);
  return !pending();
}

void FrameOutput::Cut() {
  if (!pending()) return;
  pending_ = sent_ > 0 ? kCutFrame : "";
  sent_ = 0;
  NoteFrameOpen(false);
}

bool FrameOutput::Finish(int deadlineMs) {
  if (!pending()) return true;
  const std::string_view rest = std::string_view(pending_).substr(sent_);
  const bool all = WriteAll(rest, deadlineMs);
  bytesSent_ += rest.size();
  pending_ = all ? "" : kCutFrame;  // what is next must not land inside the frame given up
  sent_ = 0;
  NoteFrameOpen(false);
  return all;
}

SuspendHeld::SuspendHeld() {
  sigemptyset(&suspend_);
  sigaddset(&suspend_, SIGTSTP);
  sigprocmask(SIG_BLOCK, &suspend_, nullptr);
}

SuspendHeld::~SuspendHeld() { sigprocmask(SIG_UNBLOCK, &suspend_, nullptr); }

void FrameOutput::End(std::string_view farewell, bool answers) {
  Finish(kLastFrameMs);
  Send(farewell);
  Finish(kLastFrameMs);
  if (answers) Drain(STDIN_FILENO, OutputDescriptor(), kDrainMs);
}

}  // namespace host::terminal
