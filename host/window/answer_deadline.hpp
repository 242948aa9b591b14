// Deadlines on the X server's answers. Xlib and SDL wait for the server without a time limit,
// and a stop signal cannot end those waits (they go back to waiting). A watcher thread notes how
// long each call that may wait for the server has been under way; when one waits past its
// deadline, it cuts the reading side of the connection, so that the call returns as on a broken
// connection and the run ends on the window's thread as any run ends, its trace whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace host::window {

// A server that leaves a call waiting this long has stopped answering: the run ends (status 1).
inline constexpr std::chrono::milliseconds kSilentServerTime{4000};
// After a stop request, a call still waiting this long is given up: the run ends as asked.
inline constexpr std::chrono::milliseconds kStopWaitTime{250};

// Why the connection was cut.
enum class Cut : uint8_t {
  None,
  Silent,  // a call waited kSilentServerTime
  Stop,    // a call still waited kStopWaitTime after a stop request
};

class AnswerDeadline {
 public:
  // Watches calls on the X connection `connection` (nothing is watched for -1), with the
  // deadlines given (the constants above but in tests).
  explicit AnswerDeadline(int connection, std::chrono::milliseconds silent = kSilentServerTime,
                          std::chrono::milliseconds afterStop = kStopWaitTime);
  ~AnswerDeadline();
  AnswerDeadline(const AnswerDeadline&) = delete;
  AnswerDeadline& operator=(const AnswerDeadline&) = delete;

  // A call that may wait for the server begins and ends (calls may nest: the outermost counts).
  void Enter();
  void Leave();

  // Notes a stop request; async-signal-safe, for a stop signal's handler. Reaches the deadline
  // watching now, if any.
  static void StopRequested();

  // Whether, and why, the connection was cut.
  Cut cut() const { return ConnectionCut(); }
  // The same, for the X connection's error handlers, which have no deadline at hand.
  static Cut ConnectionCut();

 private:
  void Watch();

  int connection_;
  std::chrono::milliseconds silent_, afterStop_;
  int depth_ = 0;  // calls under way, on the window's thread only
  int wake_[2] = {-1, -1};
  std::thread watcher_;
};

// One call that may wait for the server, for as long as it lives.
class ServerCall {
 public:
  explicit ServerCall(AnswerDeadline& deadline) : deadline_(deadline) { deadline_.Enter(); }
  ~ServerCall() { deadline_.Leave(); }
  ServerCall(const ServerCall&) = delete;
  ServerCall& operator=(const ServerCall&) = delete;

 private:
  AnswerDeadline& deadline_;
};

}  // namespace host::window
