// The ending signals, each tried on a forked child: the table holds exactly the signals whose
// default action ends a process; a run's fatal signal gives back, removes the unfinished files
// and ends the child as the signal would; a stop request is noted and wakes, a second of another
// kind (or a second Ctrl+C) leaves at once, the same again does not; an ignored signal stays
// ignored; the handlers before a run come back after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

#include "host/kit/files/output_file.hpp"
#include "host/kit/input/signals.hpp"
#include "tools/tools_test_support.hpp"

namespace {

using host::RunSignals;
using host::SignalEnd;
using testing_support::ScratchFolder;

// What a child left: how it ended and the bytes it wrote into the report pipe.
struct ChildEnd {
  int status = 0;  // as waitpid gives it
  std::string report;
};

int reportPipe = -1;  // the child's end of the report pipe, for the hooks

void Report(char byte) {
  const ssize_t written = write(reportPipe, &byte, 1);
  (void)written;
}
void GiveBackHook() { Report('g'); }
void WakeHook() { Report('w'); }

// Outputs written through named temporaries, as on a file system without unnamed files: the
// temporaries a signal has to remove.
const host::FileCalls kNamedTemporaries = [] {
  host::FileCalls calls = host::SystemFileCalls();
  calls.openUnnamed = [](const char*) {
    errno = EOPNOTSUPP;
    return -1;
  };
  return calls;
}();

// Runs `body` in a forked child, which exits with what it returns (without core dumps); a child
// that is still there after ten seconds is killed.
ChildEnd InChild(const std::function<int()>& body) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    reportPipe = ends[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    alarm(10);
    _exit(body());
  }
  close(ends[1]);
  ChildEnd end;
  char buffer[64];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
    end.report.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  waitpid(child, &end.status, 0);
  return end;
}

bool EndedBy(const ChildEnd& end, int signal) {
  return WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal;
}

bool ExitedWith(const ChildEnd& end, int code) {
  return WIFEXITED(end.status) && WEXITSTATUS(end.status) == code;
}

// How `signal` ends a child with no handler of ours: whether its default action ends the process.
bool DefaultEnds(int signal) {
  const ChildEnd end = InChild([signal] {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    if (signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU) return 0;  // they stop it
    raise(signal);
    return 0;
  });
  return WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal;
}

TEST(EndingSignals, AreExactlyThoseWhoseDefaultEndsTheProcess) {
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) {
      EXPECT_FALSE(host::EndOf(signal).has_value()) << signal;  // no handler can see them
      continue;
    }
    if (signal > SIGSYS && signal < SIGRTMIN) continue;  // kept by the C library for itself
    EXPECT_EQ(host::EndOf(signal).has_value(), DefaultEnds(signal)) << strsignal(signal);
  }
}

TEST(EndingSignals, OnlyTheRequestsToStopEndARunInOrder) {
  for (int signal : host::EndingSignalNumbers()) {
    const bool request = signal == SIGINT || signal == SIGTERM || signal == SIGHUP ||
                         signal == SIGQUIT || signal == SIGUSR1 || signal == SIGUSR2;
    EXPECT_EQ(host::EndOf(signal), request ? SignalEnd::Stop : SignalEnd::Fatal)
        << strsignal(signal);
  }
}

// A fatal signal in a run: the hook gives back, the unfinished file goes, and the child ends
// by the signal itself (the status a shell reports as 128 + its number).
class FatalSignal : public testing::TestWithParam<int> {};

TEST_P(FatalSignal, GivesBackRemovesTheTemporaryAndEndsAsTheSignalWould) {
  const int signal = GetParam();
  const ScratchFolder folder;
  const std::string path = folder.Path("trace.jsonl");
  const ChildEnd end = InChild([&] {
    const host::FileCallsInPlace named(kNamedTemporaries);
    host::OutputFile output(path);
    std::string error;
    if (!output.Open(error) || folder.Entries().size() != 1) return 3;
    const RunSignals handlers({.giveBack = GiveBackHook, .wake = WakeHook});
    raise(signal);
    return 4;  // still here: the signal did not end the run
  });
  EXPECT_TRUE(EndedBy(end, signal)) << strsignal(signal) << ": wait status " << end.status;
  EXPECT_EQ(end.report, "g");
  EXPECT_TRUE(folder.Entries().empty()) << folder.Entries().front();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FatalSignal,
                         testing::Values(SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM,
                                         SIGTRAP, SIGSYS, SIGSEGV, SIGABRT, SIGRTMIN));

struct SecondRequestCase {
  int first, second;
  bool leaves;  // the second one ends the process at once, with 128 + its number
};

// A stop request is noted and wakes the wait; what a second one does while the first waits.
TEST(StopRequest, IsNotedAndWakesAndOnlyAnotherKindOrASecondCtrlCLeavesAtOnce) {
  const SecondRequestCase cases[] = {
      {SIGHUP, SIGHUP, false},  // a closing terminal's shell forwards its hang-up again
      {SIGTERM, SIGTERM, false}, {SIGUSR1, SIGUSR1, false}, {SIGQUIT, SIGQUIT, false},
      {SIGINT, SIGINT, true},  // Ctrl+C pressed again: leave now
      {SIGTERM, SIGINT, true},   {SIGHUP, SIGTERM, true},   {SIGUSR2, SIGQUIT, true},
  };
  for (const SecondRequestCase& row : cases) {
    SCOPED_TRACE(std::string(strsignal(row.first)) + " then " + strsignal(row.second));
    const ScratchFolder folder;
    const std::string path = folder.Path("trace.jsonl");
    const ChildEnd end = InChild([&] {
      host::OutputFile output(path);
      std::string error;
      if (!output.Open(error)) return 3;
      const RunSignals handlers({.giveBack = GiveBackHook, .wake = WakeHook});
      if (host::StopRequest() != 0) return 5;
      raise(row.first);
      if (host::StopRequest() != row.first) return 6;  // the first one only asks
      Report('.');
      raise(row.second);
      // Still here: the run goes on to its polling point, with the first request.
      if (host::StopRequest() != row.first) return 8;
      if (!output.Commit(error)) return 9;
      return 7;
    });
    if (row.leaves) {
      EXPECT_TRUE(ExitedWith(end, 128 + row.second)) << "wait status " << end.status;
      EXPECT_EQ(end.report, "w.g");
      EXPECT_TRUE(folder.Entries().empty());
    } else {
      EXPECT_TRUE(ExitedWith(end, 7)) << "wait status " << end.status;
      EXPECT_EQ(end.report, "w.");
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"trace.jsonl"}) << "the trace is kept";
    }
  }
}

TEST(StopRequest, StartsAnewWithEveryRun) {
  const ChildEnd end = InChild([] {
    {
      const RunSignals first;
      raise(SIGHUP);
      if (host::StopRequest() != SIGHUP) return 5;
    }
    const RunSignals second;
    if (host::StopRequest() != 0) return 6;
    raise(SIGTERM);
    return host::StopRequest() == SIGTERM ? 0 : 7;  // one request of this run: no leaving yet
  });
  EXPECT_TRUE(ExitedWith(end, 0)) << "wait status " << end.status;
}

// What the parent ignored stays ignored, in a run and for the whole process.
TEST(IgnoredSignals, StayIgnored) {
  const ChildEnd end = InChild([] {
    std::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
    std::signal(SIGPIPE, SIG_IGN);
    host::RemoveUnfinishedFilesOnSignals();
    {
      const RunSignals handlers({.giveBack = GiveBackHook, .wake = WakeHook});
      raise(SIGHUP);
      raise(SIGPIPE);
      if (host::StopRequest() != 0) return 5;
    }
    raise(SIGHUP);
    raise(SIGPIPE);
    return 0;
  });
  EXPECT_TRUE(ExitedWith(end, 0)) << "wait status " << end.status;
  EXPECT_EQ(end.report, "");
}

// After a run ended on a request, the same request again (the kernel's hang-up after the
// shell's) leaves the process to finish its outputs; another kind still leaves at once.
TEST(StopRequest, RepeatedAfterTheRunChangesNothing) {
  const ChildEnd end = InChild([] {
    host::RemoveUnfinishedFilesOnSignals();
    {
      const RunSignals handlers({.giveBack = GiveBackHook});
      raise(SIGHUP);
    }
    raise(SIGHUP);
    Report('.');
    raise(SIGTERM);
    return 7;
  });
  EXPECT_TRUE(EndedBy(end, SIGTERM)) << "wait status " << end.status;
  EXPECT_EQ(end.report, ".");
}

// A hang-up the terminal saw before its SIGHUP: the signal is the same request, in the run and
// after it.
TEST(StopRequest, NotedWithoutItsSignalMakesTheSignalARepeat) {
  const ChildEnd end = InChild([] {
    host::RemoveUnfinishedFilesOnSignals();
    {
      const RunSignals handlers({.giveBack = GiveBackHook});
      host::NoteStopRequest(SIGHUP);
      raise(SIGHUP);
      if (host::StopRequest() != SIGHUP) return 5;
    }
    raise(SIGHUP);
    return 7;
  });
  EXPECT_TRUE(ExitedWith(end, 7)) << "wait status " << end.status;
  EXPECT_EQ(end.report, "");
}

volatile sig_atomic_t ownHandlerRan = 0;
void OwnHandler(int) { ownHandlerRan = 1; }

TEST(RunSignals, PutBackTheHandlersBeforeThem) {
  const ChildEnd end = InChild([] {
    std::signal(SIGUSR1, OwnHandler);
    { const RunSignals handlers({.giveBack = GiveBackHook}); }
    raise(SIGUSR1);
    return ownHandlerRan == 1 ? 0 : 5;
  });
  EXPECT_TRUE(ExitedWith(end, 0)) << "wait status " << end.status;
  EXPECT_EQ(end.report, "");
}

// Outside a run a stop request cannot be polled for: it ends the process at once, as it would
// have, without the temporary.
TEST(WholeProcess, EveryEndingSignalRemovesTheTemporaryFirst) {
  for (int signal : {SIGTERM, SIGINT, SIGALRM, SIGSEGV}) {
    const ScratchFolder folder;
    const std::string path = folder.Path("picture.png");
    const ChildEnd end = InChild([&] {
      host::RemoveUnfinishedFilesOnSignals();
      const host::FileCallsInPlace named(kNamedTemporaries);
      host::OutputFile output(path);
      std::string error;
      if (!output.Open(error) || folder.Entries().size() != 1) return 3;
      raise(signal);
      return 4;
    });
    EXPECT_TRUE(EndedBy(end, signal)) << strsignal(signal) << ": wait status " << end.status;
    EXPECT_TRUE(folder.Entries().empty()) << strsignal(signal);
  }
}

}  // namespace
