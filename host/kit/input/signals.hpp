// The signals that end a frontend's run, in one table, and the handlers every frontend installs
// for them: a request to stop ends the run at its next polling point, any other ending signal
// first gives back what the frontend took (the terminal's modes) and removes unfinished output
// files, then ends the process as the signal would have.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// What an ending signal does to a run.
enum class SignalEnd : uint8_t {
  // A request to stop (Ctrl+C from outside, a termination request, a hang-up, a quit request,
  // the two user signals): the run ends at its next polling point with status 128 + the
  // signal's number, its outputs whole. While the first waits to be seen, the same signal again
  // changes nothing (a shell forwards a closing terminal's SIGHUP twice), but a second SIGINT
  // (Ctrl+C pressed again) or a different request leaves at once with 128 + its number.
  Stop,
  // Any other signal whose default action ends the process (a timer, a broken pipe, a limit, a
  // debugging request, a crash): the give-back, the unfinished files removed, then the signal
  // again with its default action, so that the status and any core dump are as without us.
  Fatal,
};

struct EndingSignal {
  int number = 0;
  SignalEnd end = SignalEnd::Fatal;
};

// Every signal whose default action ends the process, and what it does to a run (the real-time
// signals, numbered at run time, are Fatal too: see EndOf). The window and the terminal both
// follow this table.
// clang-format off
inline constexpr std::array kEndingSignals{
    EndingSignal{SIGINT, SignalEnd::Stop},     EndingSignal{SIGTERM, SignalEnd::Stop},
    EndingSignal{SIGHUP, SignalEnd::Stop},     EndingSignal{SIGQUIT, SignalEnd::Stop},
    EndingSignal{SIGUSR1, SignalEnd::Stop},    EndingSignal{SIGUSR2, SignalEnd::Stop},
    EndingSignal{SIGALRM, SignalEnd::Fatal},   EndingSignal{SIGPIPE, SignalEnd::Fatal},
    EndingSignal{SIGXCPU, SignalEnd::Fatal},   EndingSignal{SIGXFSZ, SignalEnd::Fatal},
    EndingSignal{SIGPROF, SignalEnd::Fatal},   EndingSignal{SIGVTALRM, SignalEnd::Fatal},
    EndingSignal{SIGIO, SignalEnd::Fatal},     EndingSignal{SIGPWR, SignalEnd::Fatal},
    EndingSignal{SIGSTKFLT, SignalEnd::Fatal},
    // The signals of a crash (the program's own fault, or an abort).
    EndingSignal{SIGSEGV, SignalEnd::Fatal},   EndingSignal{SIGABRT, SignalEnd::Fatal},
    EndingSignal{SIGBUS, SignalEnd::Fatal},    EndingSignal{SIGFPE, SignalEnd::Fatal},
    EndingSignal{SIGILL, SignalEnd::Fatal},    EndingSignal{SIGTRAP, SignalEnd::Fatal},
    EndingSignal{SIGSYS, SignalEnd::Fatal},
};
// clang-format on

// What `signal` does to a run; nothing when its default action does not end the process (or it
// cannot be caught: SIGKILL, SIGSTOP).
std::optional<SignalEnd> EndOf(int signal);
// Every signal that ends a run: the table's, then the real-time ones.
std::vector<int> EndingSignalNumbers();

// For the whole process, before any run and after it: every ending signal removes the
// unfinished output files and then ends the process as it would have. A signal the parent chose
// to ignore (nohup's SIGHUP, a SIGPIPE set to SIG_IGN) stays ignored.
void RemoveUnfinishedFilesOnSignals();

// What a frontend adds to the handlers; each must be async-signal-safe, and either may be null.
struct SignalHooks {
  // Puts back what the frontend took (the terminal's modes) before the process ends on a signal.
  // Called at most once a signal; it must be harmless when there is nothing left to put back.
  void (*giveBack)() = nullptr;
  // Called after a stop request was noted, to end the frontend's wait at once (a byte into the
  // pipe its wait polls).
  void (*wake)() = nullptr;
};

// The handlers of a run for as long as it lives, in place of the ones before it, which are put
// back when it ends; but for the stop request that ended the run (SIGINT aside), whose handler
// stays, so that the same request again changes nothing until the process has finished. One at
// a time. As for the whole process, an ignored signal stays ignored.
class RunSignals {
 public:
  explicit RunSignals(SignalHooks hooks = {});
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

 private:
  struct Saved {
    int signal = 0;
    struct sigaction action {};
  };
  std::vector<Saved> saved_;
};

// Notes a stop request that came by another way than its signal (the terminal's hang-up seen on
// its descriptor before the SIGHUP arrives), so that the signal, when it comes, is the same
// request again. Async-signal-safe; a request already noted stays.
void NoteStopRequest(int signal);

// The stop request that arrived during the current run (its signal's number), 0 while none has.
// Read at the run's polling points; the run then ends with 128 + it.
int StopRequest();

}  // namespace host
