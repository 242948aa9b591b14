// Taking the terminal and giving it back: raw mode, the screen modes, the signal handlers that
// give it back on every way out and take it again after a stop.
#include "host/terminal/session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
volatile sig_atomic_t frameOpen = 0;      // a frame is partly written
int outputFd = STDOUT_FILENO;             // OutputDescriptor()

// Alternate screen, cursor hidden, no autowrap (the last column is drawn on), the screen cleared,
// mouse reports of every motion in SGR form.
constexpr std::string_view kTakeTerminal =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[?1003h\x1b[?1006h";
// Everything above undone, in reverse.
constexpr std::string_view kGiveBackTerminal =
    "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// How long taking or giving back the terminal may wait for one that does not read.
constexpr int kModesMs = 100;

// tcsetattr, again when a signal cut it short (a background start stopped by SIGTTOU returns
// so once continued in the foreground). Async-signal-safe.
bool SetMode(int action, const termios& mode) {
  int result = 0;
  do {
    result = tcsetattr(STDIN_FILENO, action, &mode);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

std::size_t WriteNow(std::string_view bytes, bool& lost) {
  lost = false;
  for (;;) {
    const ssize_t written =
        write(outputFd, bytes.data(), std::min<std::size_t>(bytes.size(), 65536));
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    lost = errno != EAGAIN;
    return 0;
  }
}

void NoteFrameOpen(bool open) { frameOpen = open ? 1 : 0; }

namespace {

// Raw mode and our screen modes. Async-signal-safe. The mode comes first: from a background
// process group it stops the process (SIGTTOU) before anything reaches the shell's screen.
bool TakeTerminal() {
  if (!SetMode(TCSANOW, rawMode)) return false;
  const int savedErrno = errno;
  terminalTaken = 1;
  WriteAll(kTakeTerminal, kModesMs);
  errno = savedErrno;
  return true;
}

// Puts the terminal back as it was found. Async-signal-safe; does nothing the second time.
void GiveBackTerminal() {
  if (terminalTaken == 0) return;
  terminalTaken = 0;
  const int savedErrno = errno;
  if (frameOpen != 0) WriteAll(kCutFrame, kModesMs);
  frameOpen = 0;
  WriteAll(kGiveBackTerminal, kModesMs);
  SetMode(TCSAFLUSH, savedMode);  // unread mouse reports are dropped too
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

int OutputDescriptor() { return outputFd; }

bool WriteAll(std::string_view bytes, int deadlineMs) {
  const double deadline = Seconds() + deadlineMs / 1000.0;
  while (!bytes.empty()) {
    bool lost = false;
    bytes.remove_prefix(WriteNow(bytes, lost));
    if (lost) return false;
    if (bytes.empty()) break;
    const int left = static_cast<int>((deadline - Seconds()) * 1000.0);
    if (left <= 0) return false;
    pollfd out{outputFd, POLLOUT, 0};
    if (poll(&out, 1, left) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool TakeRedrawRequest() {
  if (resized == 0 && continued == 0) return false;
  if (continued != 0 && terminalTaken != 0) TakeTerminal();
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
  // Its own open file of the terminal, without blocking; standard output's stays as it was.
  // A terminal that cannot be opened again is written through standard output, whose writes
  // then wait at most as long as the terminal takes them (a pipe's, a pty's buffer).
  if (const char* name = ttyname(STDOUT_FILENO); name != nullptr) {
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) outputFd = fd;
  }
  taken_ = TakeTerminal();
}

TerminalSession::~TerminalSession() {
  GiveBackTerminal();
  if (outputFd != STDOUT_FILENO) close(outputFd);
  outputFd = STDOUT_FILENO;
}

}  // namespace host::terminal
