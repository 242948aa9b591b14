// Asking in a child process: a fork with every signal held across it, the answer read from a
// pipe within the time given, and the child's end (an answer, silence, a crash) told apart.
#include "host/window/child_probe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace host::window {

namespace {

[[noreturn]] void AnswerInChild(const std::function<void(int)>& ask, int answer) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
        action.sa_handler != SIG_DFL)
      ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  ask(answer);
  _exit(0);
}

}  // namespace

ChildAnswer AskInChild(const std::function<void(int answer)>& ask, std::chrono::milliseconds wait) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  // No signal is handled between the fork and the child's own handlers.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const pid_t child = fork();
  if (child != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return {};
  }
  if (child == 0) {
    close(ends[0]);
    AnswerInChild(ask, ends[1]);
  }
  close(ends[1]);
  // The answer is whatever the child wrote before its end of the pipe closed (it ended).
  ChildAnswer answer;
  pollfd readable{ends[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool silent = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) silent = true;
    if (ready <= 0) break;
    std::array<char, 256> chunk{};
    const ssize_t got = read(ends[0], chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (answer.said.size() < 4096) answer.said.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(ends[0]);
  if (silent) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (silent) {
    answer.kind = ChildAnswer::Kind::Silent;
  } else if (WIFSIGNALED(status)) {
    answer.kind = ChildAnswer::Kind::Died;
    answer.signal = WTERMSIG(status);
  } else {
    answer.kind = ChildAnswer::Kind::Answered;
  }
  return answer;
}

std::string SignalName(int signal) {
  const char* name = strsignal(signal);
  return std::string(name != nullptr ? name : "a signal") + ", signal " + std::to_string(signal);
}

}  // namespace host::window
