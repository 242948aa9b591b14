// The terminal frontend: raw-mode input, the display drawn with escape sequences on the
// alternate screen, and the terminal put back as it was on every way out (the end, a failure,
// Ctrl+C, every signal that ends the process) and while the run is stopped (Ctrl+Z, SIGTSTP),
// then taken again and drawn anew when it continues. The picture is drawn in real pixels (sixel,
// kitty graphics) where the terminal answers for them, else in cells.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "driver/halvo.hpp"
#include "host/frontends.hpp"
#include "host/kit/cli/advice.hpp"
#include "host/kit/cli/settings.hpp"
#include "host/kit/files/trace.hpp"
#include "host/kit/input/clock.hpp"
#include "host/kit/input/signals.hpp"
#include "host/kit/picture/composer.hpp"
#include "host/kit/picture/font.hpp"
#include "host/kit/picture/screen_text.hpp"
#include "host/terminal/cells.hpp"
#include "host/terminal/detect.hpp"
#include "host/terminal/input.hpp"
#include "host/terminal/kitty.hpp"
#include "host/terminal/pointer.hpp"
#include "host/terminal/sixel.hpp"

namespace host {

namespace {

using terminal::Cell;
using terminal::ColourDepth;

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

constexpr int kStatusInterrupted = 130;  // 128 + SIGINT, what Ctrl+C ends with
constexpr int kWantedRegisters = 256;    // sixel colours the 256-colour modes need in one image
constexpr int kUnknownRegisters = 16;    // what a terminal that does not say has (a VT340's)
// What a terminal that answers nothing costs at most, and how long one that has begun to answer
// (starting up, or at the far end of a slow link) is given for the rest. Answers that come later
// still are no keys: the input decoder knows them as the terminal's reports.
constexpr int kSilentTerminalMs = 100;
constexpr int kAnsweringTerminalMs = 1000;

// Writes all of `bytes` to `fd`, waiting while the terminal is busy; gives up on a lost terminal.
// Async-signal-safe.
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

// The handlers of the run, and the ones before it put back when it ends: the kit's for every
// signal that ends the process, each giving the terminal back first (a stop request ends the run
// at its next polling point, where the session gives it back), and the terminal's own for a
// resize, a stop and the continuation.
class SignalHandlers {
 public:
  SignalHandlers() {
    Install(SIGWINCH, OnResize, SA_RESTART);
    Install(SIGTSTP, OnSuspend, 0);
    Install(SIGCONT, OnContinue, 0);
  }
  ~SignalHandlers() {
    for (const Saved& saved : saved_) sigaction(saved.signal, &saved.action, nullptr);
  }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };
  void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    Saved saved{signal, {}};
    if (sigaction(signal, &action, &saved.action) == 0) saved_.push_back(saved);
  }
  RunSignals ending_{{.giveBack = GiveBackTerminal}};
  std::vector<Saved> saved_;
};

// Raw mode and the alternate screen for as long as it lives.
class TerminalSession {
 public:
  explicit TerminalSession(const termios& original) {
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
  ~TerminalSession() { GiveBackTerminal(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
};

// SIGTSTP held back for as long as it lives.
class SuspendHeld {
 public:
  SuspendHeld() {
    sigemptyset(&suspend_);
    sigaddset(&suspend_, SIGTSTP);
    sigprocmask(SIG_BLOCK, &suspend_, nullptr);
  }
  ~SuspendHeld() { sigprocmask(SIG_UNBLOCK, &suspend_, nullptr); }
  SuspendHeld(const SuspendHeld&) = delete;
  SuspendHeld& operator=(const SuspendHeld&) = delete;

 private:
  sigset_t suspend_;
};

// How the host draws in pixels: the drawing detected and what the terminal said of itself.
struct PixelSetup {
  terminal::Drawing drawing = terminal::Drawing::HalfBlocks;
  const ConsoleFonts* fonts = nullptr;  // needed for pixels
  Scaling scaling = Scaling::Sharp;
  TerminalCells cells = TerminalCells::Halves;  // what a cell holds when drawing in cells
  terminal::Answers answers;
  std::string typed;              // keys typed while the terminal was asked
  bool registersChanged = false;  // more sixel colour registers were asked for
};

// Whether the terminal takes more output now: a step is drawn only then, so that a slow link
// holds at most the one being written.
bool OutputWritable() {
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

class TerminalHost : public screen::Host {
 public:
  TerminalHost(const TraceFunction& trace, ColourDepth depth, const PixelSetup& setup)
      : trace_(trace), depth_(depth), setup_(setup) {
    if (Pixels()) composer_.emplace(*setup.fonts);
    ReadSize();
    if (!setup.typed.empty()) decoder_.Feed(setup.typed, 0, early_);
  }
  ~TerminalHost() override {
    std::string out;
    if (setup_.drawing == terminal::Drawing::Kitty) out += terminal::KittyDelete();
    if (registersSet_) out += terminal::RegistersReset();
    if (!out.empty()) WriteAll(STDOUT_FILENO, out.data(), out.size());
  }
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  double Now() override { return clock_.Now(); }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    if (StopRequest() != 0 && !stopSent_) {
      stopSent_ = true;
      Stop(128 + StopRequest(), events);
    }
    if (hungUp_ && !hangUpSent_) {
      hangUpSent_ = true;
      NoteStopRequest(SIGHUP);  // the SIGHUP that follows the hang-up is this request again
      Stop(128 + SIGHUP, events);
    }
    ReadInput(events);
    Refresh();
  }

  void Present(const screen::Display& display) override {
    if (composer_) composer_->Take(display);
    const bool newPixels = display.modeChanged || display.pixelsChanged || !presented_;
    const bool newText = display.modeChanged || display.textChanged || !presented_ ||
                         display.cursorRow != picture_.cursorRow ||
                         display.cursorColumn != picture_.cursorColumn;
    host::UpdateCopy(picture_, display, clock_.Elapsed());
    presented_ = true;
    Draw(newPixels || newText);
  }

  void WaitUntil(double deadline) override {
    for (;;) {
      if ((StopRequest() != 0 && !stopSent_) || resized != 0 || continued != 0) return;
      const double now = Now();
      double until = deadline;
      if (const auto escape = decoder_.Deadline()) until = std::min(until, clock_.At(*escape));
      if (presented_ && Blinking()) until = std::min(until, clock_.NextBlinkAfter(clock_.Now()));
      if (now >= until) return;
      const int milliseconds = static_cast<int>(std::ceil((until - now) * 1000.0));
      if (hungUp_) {  // nothing to wait for on a lost terminal
        const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
        return;
      }
      pollfd in{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&in, 1, milliseconds);
      if (ready < 0) return;  // a signal: let the program poll
      if (ready > 0) {
        if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
        return;
      }
    }
  }

  bool Watched() const override { return true; }

  void Trace(const screen::TraceEvent& event) override {
    if (trace_) trace_(event);
  }

  // The exit status a stop request (Ctrl+C, a signal) asked for; 0 when there was none.
  int stopStatus() const { return stopStatus_; }

  // The text screen the run ended on, up to its last non-blank row (nothing in graphics modes).
  std::string FinalText() const { return presented_ ? TextScreenLines(picture_) : std::string(); }

  // The sixel colour registers an image may use; `changed`: asked for at start-up, so they go
  // back as they were at the end.
  void SetRegisters(int registers, bool changed) {
    registers_ = registers;
    registersSet_ = changed;
  }

  std::size_t bytesSent() const { return bytesSent_; }

 private:
  bool BlinkOff() const { return !clock_.BlinkShows(); }

  void Stop(int status, std::vector<screen::InputEvent>& events) {
    if (stopStatus_ == 0) stopStatus_ = status;
    events.push_back(screen::InputEvent::Stop(status));
  }

  void ReadInput(std::vector<screen::InputEvent>& events) {
    char buffer[4096];
    std::vector<terminal::DecodedInput> decoded;
    for (;;) {
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), clock_.Elapsed(),
                      decoded);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno != EAGAIN) hungUp_ = true;
      break;
    }
    decoder_.Expire(clock_.Elapsed(), decoded);
    if (!early_.empty()) {
      decoded.insert(decoded.begin(), early_.begin(), early_.end());
      early_.clear();
    }
    for (const terminal::DecodedInput& input : decoded) {
      switch (input.kind) {
        case terminal::DecodedInput::Kind::Key:
          events.push_back(screen::InputEvent::Keystroke(input.key));
          break;
        case terminal::DecodedInput::Kind::Interrupt: Stop(kStatusInterrupted, events); break;
        case terminal::DecodedInput::Kind::Suspend:  // what the terminal does in cooked mode
          kill(0, SIGTSTP);
          break;
        case terminal::DecodedInput::Kind::Mouse:
          pointer_.Report(input.mouse, pointerScale_, events);
          break;
      }
    }
  }

  // Draws again after a size change or a stop (all of it: the terminal may have moved, dropped
  // or replaced what it showed), and when blinking colours change phase.
  void Refresh() {
    if (resized != 0 || continued != 0) {
      resized = 0;
      continued = 0;
      ReadSize();
      written_.clear();
      cursor_.clear();
      shownIndices_.clear();
      if (presented_) Draw(true);
      return;
    }
    if (waiting_ && presented_) {
      Draw(waitingLayOut_);
      return;
    }
    if (presented_ && BlinkOff() != blinkOff_ && Blinking()) Draw(false);
  }

  bool Pixels() const {
    return setup_.drawing == terminal::Drawing::Sixel || setup_.drawing == terminal::Drawing::Kitty;
  }

  bool Blinking() const { return composer_ ? composer_->Blinks() : terminal::Blinks(picture_); }

  void ReadSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
      // The cell's pixels from the window's, else from what the terminal answered.
      const terminal::Answers& answers = setup_.answers;
      if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        cellWidth_ = size.ws_xpixel / columns_;
        cellHeight_ = size.ws_ypixel / rows_;
      } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
        cellWidth_ = answers.cellWidth;
        cellHeight_ = answers.cellHeight;
      } else if (answers.windowWidth > 0 && answers.windowHeight > 0 && cellWidth_ == 0) {
        cellWidth_ = answers.windowWidth / columns_;
        cellHeight_ = answers.windowHeight / rows_;
      }
    }
    if (Pixels() && (cellWidth_ <= 0 || cellHeight_ <= 0)) {  // asked for without a size
      cellWidth_ = 8;
      cellHeight_ = 16;
    }
  }

  void Draw(bool layOutAgain) {
    // A terminal behind with its output gets the step later, with everything changed meanwhile.
    if (!OutputWritable()) {
      waiting_ = true;
      waitingLayOut_ = waitingLayOut_ || layOutAgain;
      return;
    }
    waiting_ = false;
    waitingLayOut_ = false;
    if (Pixels()) {
      DrawPixels(layOutAgain);
      return;
    }
    if (layOutAgain || layout_.columns != columns_ || layout_.rows != rows_)
      layout_ = terminal::LayOut(picture_, columns_, rows_, setup_.cells);
    blinkOff_ = BlinkOff();
    const std::vector<Cell> cells = terminal::Colourise(layout_, picture_, blinkOff_);
    const bool fresh = written_.size() != cells.size();
    std::string out = fresh ? "\x1b[0m\x1b[2J" : "";
    out += terminal::BuildUpdate(cells, written_, columns_, depth_);
    const std::string cursor = terminal::CursorCommand(layout_);
    if (out.empty() && cursor == cursor_) return;
    out += cursor;
    cursor_ = cursor;
    pointerScale_ = layout_.scale;
    Send(out);
  }

  void Send(std::string_view out) {
    bytesSent_ += out.size();
    const SuspendHeld held;  // a stop gives the terminal back between frames, not inside one
    WriteAll(STDOUT_FILENO, out.data(), out.size());
  }

  // The composed picture at its place in pixels: all of it after a change of place or size, else
  // what changed (sixel: the pixels whose colour moved; kitty: the image again under its id).
  void DrawPixels(bool layOutAgain) {
    blinkOff_ = BlinkOff();
    composer_->SetBlinkVisible(!blinkOff_);
    composer_->Refresh();
    const int width = composer_->width(), height = composer_->height();
    if (width <= 0 || height <= 0) return;
    const terminal::PixelGeometry geometry{columns_,
                                           rows_,
                                           cellWidth_,
                                           cellHeight_,
                                           setup_.answers.maxWidth,
                                           setup_.answers.maxHeight};
    const terminal::PixelPlacement placement =
        terminal::PlacePixels(width, height, geometry, setup_.scaling);
    std::string out;
    const bool moved = layOutAgain || placement != placement_ || shownIndices_.empty();
    if (moved) {
      placement_ = placement;
      out = "\x1b[0;40m\x1b[2J";  // black round the picture; images there are gone too
      shownIndices_.clear();
      shownVersion_ = 0;
      pointerScale_ = {placement.width > 0 ? static_cast<double>(composer_->virtualWidth()) *
                                                 cellWidth_ / placement.width
                                           : 8.0,
                       placement.height > 0 ? static_cast<double>(composer_->virtualHeight()) *
                                                  cellHeight_ / placement.height
                                            : 8.0};
    }
    if (placement.width <= 0 || placement.height <= 0) {
      if (!out.empty()) Send(out);
      return;
    }
    const bool newIndices = moved || composer_->indicesVersion() != scaledVersion_;
    if (newIndices) {
      scaled_ = terminal::ScaleIndices(composer_->indices(), width, height, placement.width,
                                       placement.height);
      scaledVersion_ = composer_->indicesVersion();
    }
    const std::string position = "\x1b[" + std::to_string(placement.row + 1) + ";" +
                                 std::to_string(placement.column + 1) + "H";
    if (setup_.drawing == terminal::Drawing::Sixel) {
      // What the terminal shows: a palette step (the same indices) sends the pixels of the
      // attributes whose colour moved; new indices, the pixels that look different.
      const std::array<Colour8, 256>& colours = composer_->colours();
      bool any = true;
      terminal::SixelSend send;
      std::array<bool, 256> movedColours{};
      if (!shownIndices_.empty() && !newIndices) {
        movedColours = terminal::MovedAttributes(colours, shownColours_, any);
        send.attributes = &movedColours;
      } else if (!shownIndices_.empty()) {
        changed_ = terminal::ChangedPixels(scaled_, colours, shownIndices_, shownColours_, any);
        send.pixels = changed_;
      }
      if (send.attributes == nullptr) shownIndices_ = scaled_;  // a step leaves them as they are
      shownColours_ = colours;
      if (!any && out.empty()) return;
      if (any) {
        const std::string_view image =
            encoder_.Encode(scaled_, placement.width, placement.height, placement.left,
                            placement.top, colours, send, registers_, position);
        if (out.empty()) {  // a step: the encoder's bytes as they are
          Send(image);
          return;
        }
        out += image;
      }
    } else {
      const bool newColours = composer_->coloursVersion() != shownVersion_;
      if (!newIndices && !newColours && out.empty()) return;
      const std::span<const screen::Rgb> dac(composer_->dacColours());
      if (newIndices) {
        terminal::KittyPayload png{
            terminal::KittyFormat::Png, false,
            terminal::IndexedPng(scaled_, placement.width, placement.height, dac)};
        terminal::KittyPayload rgb{terminal::KittyFormat::Rgb, true,
                                   terminal::PackedRgb(scaled_, dac)};
        kitty_ = png.bytes.empty() || rgb.bytes.size() < png.bytes.size() ? std::move(rgb)
                                                                          : std::move(png);
      } else if (kitty_.format == terminal::KittyFormat::Png) {
        terminal::ReplacePngPalette(kitty_.bytes, dac);
      } else {
        kitty_.bytes = terminal::PackedRgb(scaled_, dac);
      }
      shownVersion_ = composer_->coloursVersion();
      shownIndices_ = scaled_;
      out += terminal::KittyShow(kitty_, placement.width, placement.height, placement);
    }
    Send(out);
  }

  TraceFunction trace_;
  ColourDepth depth_;
  PixelSetup setup_;
  std::optional<Composer> composer_;           // the picture in pixels (sixel, kitty)
  std::vector<terminal::DecodedInput> early_;  // typed while the terminal was asked
  int cellWidth_ = 0, cellHeight_ = 0;
  int registers_ = kUnknownRegisters;
  bool registersSet_ = false;
  terminal::PixelPlacement placement_;
  std::vector<uint8_t> scaled_, shownIndices_;  // the picture at its size; as the terminal shows it
  std::vector<uint8_t> changed_;                // the pixels a redraw sends
  terminal::SixelEncoder encoder_;
  std::array<Colour8, 256> shownColours_{};
  uint64_t scaledVersion_ = 0, shownVersion_ = 0;
  terminal::KittyPayload kitty_;
  terminal::PointerScale pointerScale_;
  bool waiting_ = false, waitingLayOut_ = false;  // a step held back for a busy terminal
  std::size_t bytesSent_ = 0;
  RunClock clock_;
  int columns_ = 80, rows_ = 24;
  terminal::InputDecoder decoder_;
  terminal::PointerTracker pointer_;
  host::DisplayCopy picture_;
  terminal::Layout layout_;
  std::vector<Cell> written_;
  std::string cursor_;
  bool presented_ = false;
  bool blinkOff_ = false;
  bool stopSent_ = false;
  bool hungUp_ = false, hangUpSent_ = false;
  int stopStatus_ = 0;
};

// True colour when the terminal announces it; the 256-colour palette otherwise.
ColourDepth DepthOfTerminal() {
  const char* announced = std::getenv("COLORTERM");
  if (announced != nullptr &&
      (std::strcmp(announced, "truecolor") == 0 || std::strcmp(announced, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Palette256;
}

// Whether `path` names the terminal the picture is drawn on (standard input or output, or the
// controlling terminal): a trace written there would be mixed into the picture.
bool IsTheTerminal(const std::string& path) {
  struct stat target {};
  if (path.empty() || stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
  struct stat terminal {};
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (fstat(fd, &terminal) == 0 && terminal.st_rdev == target.st_rdev) return true;
  return stat("/dev/tty", &terminal) == 0 && terminal.st_rdev == target.st_rdev &&
         path.starts_with("/dev/tty") && path.size() == 8;
}

// Asks the terminal what it draws and chooses how to draw on it (in raw mode, before the run).
PixelSetup DetectPixels(const TerminalOptions& options, const ConsoleFonts* fonts) {
  PixelSetup setup;
  setup.scaling = options.scaling;
  setup.cells = options.cells;
  const terminal::Surroundings surroundings =
      terminal::SurroundingsOf(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  const bool asks = options.graphics == TerminalGraphics::Automatic ||
                    options.graphics == TerminalGraphics::Sixel ||
                    options.graphics == TerminalGraphics::Kitty;
  if (asks) {
    const terminal::AnswerReader reader = terminal::Probe(
        STDIN_FILENO, STDOUT_FILENO, kSilentTerminalMs, kAnsweringTerminalMs, kWantedRegisters);
    setup.answers = reader.answers();
    setup.typed = reader.typed();
    setup.registersChanged = reader.registerAnswers() > 2;
  }
  winsize size{};
  const bool windowPixels =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0;
  const bool pixelSizeKnown = windowPixels ||
                              (setup.answers.cellWidth > 0 && setup.answers.cellHeight > 0) ||
                              (setup.answers.windowWidth > 0 && setup.answers.windowHeight > 0);
  setup.drawing =
      terminal::ChooseDrawing(options.graphics, setup.answers, surroundings, pixelSizeKnown);
  const bool pixels =
      setup.drawing == terminal::Drawing::Sixel || setup.drawing == terminal::Drawing::Kitty;
  if (pixels && fonts == nullptr) setup.drawing = terminal::Drawing::HalfBlocks;
  setup.fonts = fonts;
  return setup;
}

}  // namespace

int RunInTerminal(const screen::MachineConfig& config, const TerminalOptions& options,
                  const TraceFunction& trace) {
  if (const TerminalEnds ends = TerminalEndsOf(STDIN_FILENO, STDOUT_FILENO);
      !ends.input || !ends.output) {
    std::fprintf(stderr, "halvo: %s.\n", NoTerminal(ends).c_str());
    return 1;
  }
  termios original{};
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    std::fprintf(stderr,
                 "halvo: cannot read the terminal's settings (%s), so they could not be given "
                 "back after the run; run halvo in another terminal, or ask for --frontend "
                 "window\n",
                 std::strerror(errno));
    return 1;
  }
  if (const std::string refusal = terminal::TermRefusal(std::getenv("TERM")); !refusal.empty()) {
    std::fprintf(stderr, "halvo: %s.\n", refusal.c_str());
    return 1;
  }
  if (IsTheTerminal(options.tracePath)) {
    std::fprintf(stderr,
                 "halvo: the trace file %s is the terminal the picture is drawn on; write the "
                 "trace to a file (e.g. --trace run.jsonl), or run halvo-capture --trace\n",
                 Quoted(options.tracePath).c_str());
    return 2;
  }
  // The console fonts draw text screens in pixels; without them the terminal draws in cells
  // (and where cells are asked for, they are not loaded at all).
  const bool mayDrawPixels = options.graphics == TerminalGraphics::Automatic ||
                             options.graphics == TerminalGraphics::Sixel ||
                             options.graphics == TerminalGraphics::Kitty;
  const Result<ConsoleFonts> fonts =
      mayDrawPixels ? LoadConsoleFonts() : Result<ConsoleFonts>(Error{"cells were asked for"});
  resized = 0;
  continued = 0;
  screen::RunResult result;
  int stopStatus = 0;
  std::string finalText;
  {
    const SignalHandlers handlers;
    const TerminalSession session(original);
    const PixelSetup setup = DetectPixels(options, fonts ? &*fonts : nullptr);
    TerminalHost host(trace, DepthOfTerminal(), setup);
    if (setup.drawing == terminal::Drawing::Sixel) {
      const int registers = setup.answers.registers;
      host.SetRegisters(registers > 0 ? registers : kUnknownRegisters, setup.registersChanged);
    }
    result = driver::RunHalvo(config, host);
    stopStatus = host.stopStatus();
    finalText = host.FinalText();
  }
  // What the run showed last went with the alternate screen: show it where it stays, as the
  // text a program leaves behind, and the failure report on standard error.
  if (!finalText.empty()) {
    std::fwrite(finalText.data(), 1, finalText.size(), stdout);
    std::fflush(stdout);
  }
  if (!result.report.empty()) std::fprintf(stderr, "%s\n", result.report.c_str());
  if (mayDrawPixels && !fonts && options.graphics != TerminalGraphics::Automatic)
    std::fprintf(stderr, "halvo: the picture was drawn in cells, not pixels: %s\n",
                 fonts.error().c_str());
  return stopStatus != 0 ? stopStatus : result.status;
}

}  // namespace host
