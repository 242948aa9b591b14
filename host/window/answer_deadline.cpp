// The watcher of the X server's answers. It shares with the window's thread and the stop
// signal's handler only lock-free atomics, and wakes up twice a second while nothing is asked,
// more often once a stop is requested.
#include "host/window/answer_deadline.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace host::window {

namespace {

using Nanoseconds = long long;

// How often the watcher looks while no call is under way, before and after a stop request.
constexpr Nanoseconds kLookInterval = 500'000'000;
constexpr Nanoseconds kLookIntervalWhenStopping = 50'000'000;

// One deadline at a time; the signal handler reaches it here.
std::atomic<Nanoseconds> callSince{0};  // when the outermost call under way began, 0 for none
std::atomic<Nanoseconds> stopAt{0};     // when a stop was requested, 0 before
std::atomic<Cut> cutWhy{Cut::None};
std::atomic<int> watcherWake{-1};  // the write end of the watcher's pipe
std::atomic<bool> quitting{false};

static_assert(std::atomic<Nanoseconds>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

// The monotonic clock, which clock_gettime reads safely in a signal handler too.
Nanoseconds Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Poke(int descriptor) {
  if (descriptor < 0) return;
  const char byte = 1;
  const ssize_t written = write(descriptor, &byte, 1);  // a full pipe already wakes the watcher
  (void)written;
}

}  // namespace

AnswerDeadline::AnswerDeadline(int connection, std::chrono::milliseconds silent,
                               std::chrono::milliseconds afterStop)
    : connection_(connection), silent_(silent), afterStop_(afterStop) {
  callSince = 0;
  stopAt = 0;
  cutWhy = Cut::None;
  quitting = false;
  if (connection_ < 0 || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  watcherWake = wake_[1];
  watcher_ = std::thread([this] { Watch(); });
}

AnswerDeadline::~AnswerDeadline() {
  watcherWake = -1;
  if (watcher_.joinable()) {
    quitting = true;
    Poke(wake_[1]);
    watcher_.join();
  }
  for (int end : wake_)
    if (end >= 0) close(end);
}

void AnswerDeadline::Enter() {
  if (depth_++ == 0 && connection_ >= 0) callSince = Now();
}

void AnswerDeadline::Leave() {
  if (--depth_ == 0) callSince = 0;
}

void AnswerDeadline::StopRequested() {
  Nanoseconds none = 0;
  stopAt.compare_exchange_strong(none, Now());
  Poke(watcherWake);
}

Cut AnswerDeadline::ConnectionCut() { return cutWhy; }

void AnswerDeadline::Watch() {
  const Nanoseconds silent = std::chrono::nanoseconds(silent_).count();
  const Nanoseconds afterStop = std::chrono::nanoseconds(afterStop_).count();
  while (!quitting) {
    const Nanoseconds now = Now();
    const Nanoseconds since = callSince;
    const Nanoseconds stop = stopAt;
    Nanoseconds next = now + (stop != 0 ? kLookIntervalWhenStopping : kLookInterval);
    if (since != 0) {
      Cut why = Cut::None;
      if (stop != 0 && now - std::max(stop, since) >= afterStop) why = Cut::Stop;
      else if (now - since >= silent) why = Cut::Silent;
      if (why != Cut::None) {
        cutWhy = why;
        // Reading ends at once, as on a connection the server closed; what is still to be
        // sent stays, so that no write fails on the way.
        shutdown(connection_, SHUT_RD);
        return;
      }
      next = std::min(next, since + silent);
      if (stop != 0) next = std::min(next, std::max(stop, since) + afterStop);
    }
    pollfd wake{wake_[0], POLLIN, 0};
    const Nanoseconds wait = std::max<Nanoseconds>(next - now, 0);
    poll(&wake, 1, static_cast<int>((wait + 999'999) / 1'000'000));
    char drained[16];
    while (read(wake_[0], drained, sizeof drained) > 0) {
    }
  }
}

}  // namespace host::window
