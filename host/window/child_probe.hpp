// Questions whose asking can hang or crash the process that asks (an X server that never
// answers, a video driver that dies starting up), asked instead in a short-lived child process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace host::window {

// What a question asked in a child process came to.
struct ChildAnswer {
  enum class Kind : uint8_t {
    Answered,  // the child wrote its answer and ended
    Silent,    // no answer within the time given: the child was ended
    Died,      // the child was ended by `signal` before it answered (a crash)
    NotAsked,  // no child could be started (no pipe, no process): the caller asks itself
  };
  Kind kind = Kind::NotAsked;
  std::string said;  // what the child wrote, when it answered
  int signal = 0;    // the signal that ended it, when it died
};

// Runs `ask` in a child process with the signal handlers set back to their defaults, so that a
// signal reaching both does nothing of the parent's (removing its unfinished files); `ask`
// writes its answer to the descriptor it is given and returns, and the child ends at once
// without running the parent's exit handlers. The child is ended after `wait`.
ChildAnswer AskInChild(const std::function<void(int answer)>& ask, std::chrono::milliseconds wait);

// "Segmentation fault, signal 11", for messages.
std::string SignalName(int signal);

}  // namespace host::window
