// Taking the terminal and giving it back: raw mode, the screen modes, the signal handlers that
// give it back on every way out and take it again after a stop.
#include "host/terminal/session.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace host::terminal {

namespace {

// What the signal handlers may touch: plain data and async-signal-safe calls only.
termios savedMode;
termios rawMode;
volatile sig_atomic_t terminalTaken = 0;  // raw mode and our screen modes are on
volatile sig_atomic_t resized = 0;        // SIGWINCH arrived
volatile sig_atomic_t continued = 0;      // the run went on after a stop: the screen is unknown

// Alternate screen, cursor hidden, no autowrap (the last column is drawn on), the screen cleared,
// mouse reports of every motion in SGR form.
constexpr std::string_view kTakeTerminal =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[?1003h\x1b[?1006h";
// Everything above undone, in reverse.
constexpr std::string_view kGiveBackTerminal =
    "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Raw mode and our screen modes. Async-signal-safe. The mode comes first: from a background
// process group it stops the process (SIGTTOU) before anything reaches the shell's screen.
void TakeTerminal() {
  const int savedErrno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
  terminalTaken = 1;
  WriteAll(STDOUT_FILENO, kTakeTerminal.data(), kTakeTerminal.size());
  errno = savedErrno;
}

// Puts the terminal back as it was found. Async-signal-safe; does nothing the second time.
void GiveBackTerminal() {
  if (terminalTaken == 0) return;
  terminalTaken = 0;
  const int savedErrno = errno;
  WriteAll(STDOUT_FILENO, kGiveBackTerminal.data(), kGiveBackTerminal.size());
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedMode);  // unread mouse reports are dropped too
  errno = savedErrno;
}

void OnResize(int) { resized = 1; }

void OnContinue(int) { continued = 1; }

// SIGTSTP: the terminal goes back to the shell for as long as the process is stopped, and is
// taken again when it continues (the drawing follows at the next polling point).
void OnSuspend(int) {
  const int savedErrno = errno;
  const bool taken = terminalTaken != 0;
  GiveBackTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  raise(SIGTSTP);  // held while this handler runs; the default action stops us on the unblock
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  sigprocmask(SIG_BLOCK, &suspend, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (taken) TakeTerminal();
  continued = 1;
  errno = savedErrno;
}

}  // namespace

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

bool OutputWritable() {
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

bool TakeRedrawRequest() {
  if (resized == 0 && continued == 0) return false;
  resized = 0;
  continued = 0;
  return true;
}

bool RedrawRequested() { return resized != 0 || continued != 0; }

SignalHandlers::SignalHandlers() : ending_({.giveBack = GiveBackTerminal}) {
  resized = 0;
  continued = 0;
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGTSTP, OnSuspend, 0);
  Install(SIGCONT, OnContinue, 0);
}

SignalHandlers::~SignalHandlers() {
  for (const Saved& saved : saved_) sigaction(saved.signal, &saved.action, nullptr);
}

void SignalHandlers::Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  Saved saved{signal, {}};
  if (sigaction(signal, &action, &saved.action) == 0) saved_.push_back(saved);
}

TerminalSession::TerminalSession(const termios& original) {
  savedMode = original;
  termios raw = original;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads return at once with what there is
  raw.c_cc[VTIME] = 0;
  rawMode = raw;
  TakeTerminal();
}

TerminalSession::~TerminalSession() { GiveBackTerminal(); }

SuspendHeld::SuspendHeld() {
  sigemptyset(&suspend_);
  sigaddset(&suspend_, SIGTSTP);
  sigprocmask(SIG_BLOCK, &suspend_, nullptr);
}

SuspendHeld::~SuspendHeld() { sigprocmask(SIG_UNBLOCK, &suspend_, nullptr); }

}  // namespace host::terminal
