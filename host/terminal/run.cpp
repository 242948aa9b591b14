// The terminal frontend: the run on the terminal as the session takes it (raw mode, the
// alternate screen, given back on every way out and while stopped), its input read and handed
// on, and the display drawn in real pixels (sixel, kitty graphics) where the terminal answers for
// them, else in cells.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/halvo.hpp"
#include "host/frontends.hpp"
#include "host/kit/cli/quote.hpp"
#include "host/kit/input/clock.hpp"
#include "host/kit/picture/font.hpp"
#include "host/kit/picture/screen_text.hpp"
#include "host/terminal/cell_output.hpp"
#include "host/terminal/frames.hpp"
#include "host/terminal/pixel_output.hpp"
#include "host/terminal/reader.hpp"
#include "host/terminal/session.hpp"
#include "host/terminal/setup.hpp"

namespace host {

namespace {

constexpr int kUnknownRegisters = 16;  // what a terminal that does not say has (a VT340's)
// How long after the start a terminal still starting up may answer; past it, it is mute.
constexpr double kLateAnswersSeconds = 10;

class TerminalHost : public screen::Host {
 public:
  TerminalHost(const TraceFunction& trace, terminal::ColourDepth depth, terminal::PixelSetup setup)
      : trace_(trace),
        setup_(std::move(setup)),
        cellOutput_(depth, setup_.cells),
        input_(setup_.typed) {
    if (setup_.fonts != nullptr && setup_.requested != TerminalGraphics::Cells) {
      const int registers = setup_.answers.registers;
      pixelOutput_.emplace(*setup_.fonts, setup_.drawing, setup_.scaling,
                           registers > 0 ? registers : kUnknownRegisters,
                           setup_.drawing == terminal::Drawing::Sixel && setup_.registersChanged);
    }
    if (setup_.late) input_.AwaitAnswers(std::move(setup_.reader), 1, kLateAnswersSeconds);
    ReadSize();
  }
  ~TerminalHost() override {
    output_.End(Pixels() ? pixelOutput_->Farewell() : "",
                setup_.answers.attributes || input_.awaiting());
  }
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  double Now() override { return clock_.Now(); }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    input_.Poll(clock_.Elapsed(), pointerScale_, events);
    if (input_.TakeAnswered()) Answered();
    Refresh();
  }

  void Present(const screen::Display& display) override {
    if (pixelOutput_) pixelOutput_->Take(display);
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
      if (input_.StopPending() || terminal::RedrawRequested()) return;
      const double now = Now();
      double until = deadline;
      if (const auto escape = input_.EscapeDeadline()) until = std::min(until, clock_.At(*escape));
      if (presented_ && Blinking()) until = std::min(until, clock_.NextBlinkAfter(clock_.Now()));
      if (now >= until) return;
      const int milliseconds = static_cast<int>(std::ceil((until - now) * 1000.0));
      input_.Wait(milliseconds, output_.pending() ? terminal::OutputDescriptor() : -1);
      if (output_.pending()) output_.Flush();
      if (Now() < until) return;  // input, a signal or a lost terminal: let the program poll
    }
  }

  bool Watched() const override { return true; }

  void Trace(const screen::TraceEvent& event) override {
    if (trace_) trace_(event);
  }

  // The exit status a stop request (Ctrl+C, a signal) asked for; 0 when there was none.
  int stopStatus() const { return input_.stopStatus(); }

  // The text screen the run ended on, up to its last non-blank row (nothing in graphics modes).
  std::string FinalText() const { return presented_ ? TextScreenLines(picture_) : std::string(); }

 private:
  bool BlinkOff() const { return !clock_.BlinkShows(); }

  bool Blinking() const { return Pixels() ? pixelOutput_->Blinks() : terminal::Blinks(picture_); }

  // The answers of a terminal that was still starting up came: a sixel terminal is asked the
  // sixel queries too (their end awaited as well), then the drawing is chosen again.
  void Answered() {
    const terminal::AnswerReader& reader = input_.answerReader();
    if (reader.answers().sixel && reader.attributeAnswers() == 1 &&
        !setup_.surroundings.multiplexer) {
      output_.Send(terminal::SixelQueries());
      input_.AwaitAnswers(reader, 2, clock_.Elapsed() + 1);
      return;
    }
    setup_.answers = terminal::SaneAnswers(reader.answers());
    setup_.drawing = terminal::DrawingOf(setup_);
    if (pixelOutput_) {
      const int registers = setup_.answers.registers;
      pixelOutput_->SetDrawing(setup_.drawing, registers > 0 ? registers : kUnknownRegisters);
    }
    ReadSize();
    cellOutput_.Forget();
    if (pixelOutput_) pixelOutput_->Forget();
    if (presented_) Draw(true);
  }

  void ReadSize() {
    geometry_.maxWidth = setup_.answers.maxWidth;
    geometry_.maxHeight = setup_.answers.maxHeight;
    terminal::ReadSize(setup_.answers, Pixels(), geometry_);
  }

  bool Pixels() const { return pixelOutput_ && terminal::DrawsPixels(setup_.drawing); }

  // Draws again after a size change or a stop (all of it: the terminal may have moved, dropped
  // or replaced what it showed), and when blinking colours change phase.
  void Refresh() {
    if (terminal::TakeRedrawRequest()) {
      output_.Cut();  // the rest of a frame for a screen that is gone
      ReadSize();
      cellOutput_.Forget();
      if (pixelOutput_) pixelOutput_->Forget();
      if (presented_) Draw(true);
      return;
    }
    if (waiting_ && presented_) {
      Draw(waitingLayOut_);
      return;
    }
    if (presented_ && BlinkOff() != blinkOff_ && Blinking()) Draw(false);
  }

  void Draw(bool layOutAgain) {
    // While a frame is still being written the steps meanwhile are not drawn: the next frame
    // shows everything changed since, so that a slow link holds at most the one being written.
    if (output_.pending() && !output_.Flush()) {
      waiting_ = true;
      waitingLayOut_ = waitingLayOut_ || layOutAgain;
      return;
    }
    waiting_ = false;
    waitingLayOut_ = false;
    blinkOff_ = BlinkOff();
    const std::string_view out =
        Pixels() ? pixelOutput_->Draw(layOutAgain, blinkOff_, geometry_, pointerScale_)
                 : cellOutput_.Draw(picture_, layOutAgain, blinkOff_, geometry_.columns,
                                    geometry_.rows, pointerScale_);
    if (!out.empty()) output_.Send(out);
  }

  TraceFunction trace_;
  terminal::PixelSetup setup_;
  std::optional<terminal::PixelOutput> pixelOutput_;  // the picture in pixels (sixel, kitty)
  terminal::CellOutput cellOutput_;                   // else in cells
  terminal::TerminalInput input_;
  terminal::FrameOutput output_;
  terminal::PixelGeometry geometry_{80, 24, 0, 0, 0, 0};
  terminal::PointerScale pointerScale_;
  host::DisplayCopy picture_;
  bool waiting_ = false, waitingLayOut_ = false;  // a step held back for a busy terminal
  bool presented_ = false;
  bool blinkOff_ = false;
  RunClock clock_;
};

}  // namespace

int RunInTerminal(const screen::MachineConfig& config, const TerminalOptions& options,
                  const TraceFunction& trace) {
  termios original{};
  if (const int refused = terminal::Refusal(options, original); refused != 0) return refused;
  // The console fonts draw text screens in pixels; without them the terminal draws in cells
  // (and where cells are asked for, they are not loaded at all).
  const bool mayDrawPixels = options.graphics == TerminalGraphics::Automatic ||
                             options.graphics == TerminalGraphics::Sixel ||
                             options.graphics == TerminalGraphics::Kitty;
  const Result<ConsoleFonts> fonts =
      mayDrawPixels ? LoadConsoleFonts() : Result<ConsoleFonts>(Error{"cells were asked for"});
  screen::RunResult result;
  int stopStatus = 0;
  std::string finalText;
  {
    const terminal::SignalHandlers handlers;
    const terminal::TerminalSession session(original);
    if (!session.taken()) {
      std::fprintf(stderr,
                   "halvo: cannot put the terminal in raw mode (%s); run halvo in another "
                   "terminal, or ask for --frontend window\n",
                   Shown(std::strerror(errno)).c_str());
      return 1;
    }
    TerminalHost host(trace, terminal::DepthOfTerminal(),
                      terminal::DetectPixels(options, fonts ? &*fonts : nullptr));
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
