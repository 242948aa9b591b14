// The ending signals' handlers. They touch plain data and async-signal-safe calls only: a flag,
// the frontend's hooks, unlink for the unfinished files, raise and _exit.
#include "host/kit/input/signals.hpp"

#include <unistd.h>

#include <algorithm>

#include "host/kit/files/output_file.hpp"

namespace host {

namespace {

constexpr int kStatusBase = 128;  // a run ended by a signal exits with 128 + its number

volatile sig_atomic_t stopRequest = 0;
SignalHooks hooks;  // set before the run's handlers are installed, cleared after they go

void GiveBack() {
  if (hooks.giveBack != nullptr) hooks.giveBack();
  RemoveUnfinishedFiles();
}

// Installed with SA_RESETHAND and SA_NODEFER: the default action is back in place on entry, so
// the signal raised again ends the process here, as it would have without us.
void OnFatalSignal(int signal) {
  GiveBack();
  raise(signal);
}

void OnStopSignal(int signal) {
  if (stopRequest != 0) {
    // The same request again is the same request: a closing terminal's shell forwards its
    // SIGHUP once more, a supervisor repeats its SIGTERM. Only a second Ctrl+C, or another kind
    // of request, says the wait is too long: leave now.
    if (signal == stopRequest && signal != SIGINT) return;
    GiveBack();
    _exit(kStatusBase + signal);
  }
  stopRequest = signal;
  if (hooks.wake != nullptr) hooks.wake();
}

// Installs `handler` for `signal` unless the parent left it ignored; true when installed, with
// the action it replaced in `previous`.
bool Install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, previous) == 0;
}

constexpr int kFatalFlags = SA_RESETHAND | SA_NODEFER;
// No SA_RESTART: a stop request interrupts the wait it arrives in (poll returns EINTR).
constexpr int kStopFlags = 0;

}  // namespace

std::optional<SignalEnd> EndOf(int signal) {
  const auto* found = std::ranges::find(kEndingSignals, signal, &EndingSignal::number);
  if (found != kEndingSignals.end()) return found->end;
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return SignalEnd::Fatal;
  return std::nullopt;
}

std::vector<int> EndingSignalNumbers() {
  std::vector<int> numbers;
  numbers.reserve(kEndingSignals.size() + static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
  for (const EndingSignal& ending : kEndingSignals) numbers.push_back(ending.number);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) numbers.push_back(signal);
  return numbers;
}

void RemoveUnfinishedFilesOnSignals() {
  // Outside a run nothing polls for a stop request: every ending signal ends the process at once.
  for (int signal : EndingSignalNumbers()) Install(signal, OnFatalSignal, kFatalFlags, nullptr);
}

RunSignals::RunSignals(SignalHooks runHooks) {
  stopRequest = 0;
  hooks = runHooks;
  for (int signal : EndingSignalNumbers()) {
    const bool stop = EndOf(signal) == SignalEnd::Stop;
    Saved saved{signal, {}};
    if (Install(signal, stop ? OnStopSignal : OnFatalSignal, stop ? kStopFlags : kFatalFlags,
                &saved.action))
      saved_.push_back(saved);
  }
}

RunSignals::~RunSignals() {
  hooks = {};
  for (const Saved& saved : saved_) {
    // The request that ended the run keeps its handler: the same signal again (a closed
    // terminal's hang-up from the kernel after the shell's) must not end the process before its
    // outputs are complete. A second Ctrl+C still leaves at once.
    if (saved.signal == stopRequest && saved.signal != SIGINT) continue;
    sigaction(saved.signal, &saved.action, nullptr);
  }
}

void NoteStopRequest(int signal) {
  if (stopRequest == 0) stopRequest = signal;
}

int StopRequest() { return stopRequest; }

}  // namespace host
