// The machine's power-on state, its polling points, presentation, memory budget and the run
// wrapper that turns the program's end or an unguarded failure into an exit status.
#include "screen/machine.hpp"

#include <algorithm>

#include "screen/failure.hpp"
#include "screen/memory.hpp"

namespace screen {

namespace {

// PowerOn assigns over this one object, so references from TheMachine stay valid across power-ons
// while the state behind them is reset.
Machine machine;

// The host time at which the tick after the one `now` falls in begins.
double NextTickAfter(double now) { return static_cast<double>(TickAt(now) + 1) / kTicksPerSecond; }

// Takes the host's input into the keyboard and the mouse; a Quit ends the program here.
void TakeInput() {
  std::vector<InputEvent> events;
  machine.host->PollInput(events);
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case InputEvent::Kind::Key:
        if (!event.key.empty() && machine.keyboard.size() < kKeyboardBufferSize)
          machine.keyboard.push_back(event.key);
        break;
      case InputEvent::Kind::Motion: MouseMotion(machine.mouse, event.dx, event.dy); break;
      case InputEvent::Kind::Button: MouseButton(machine.mouse, event.button, event.down); break;
      case InputEvent::Kind::Quit: throw ProgramEnd{event.status};
    }
  }
}

// The charged work has reached the next tick: the display shows what the work has done so far
// (a text screen is traced too, for the status line's progress), and the host's time catches up
// with the work, taking input meanwhile.
void CatchUp() {
  PaceState& pace = machine.pace;
  if (machine.video.mode == 0 && machine.textDirty) {
    TraceEvent text = TraceEvent::Of(TraceEvent::Kind::Text);
    text.rows = TextRows();
    EmitTrace(text);
  }
  PresentIfChanged();
  TakeInput();
  for (;;) {
    const double before = machine.host->Now();
    if (before >= pace.due) break;
    machine.host->WaitUntil(pace.due);
    TakeInput();
    if (machine.host->Now() <= before) break;  // a clock that cannot land on `due` exactly
  }
  machine.clock.pollsSinceWait = 0;
  pace.due = std::max(pace.due, machine.host->Now());
  pace.nextTick = NextTickAfter(pace.due);
}

}  // namespace

Machine& TheMachine() { return machine; }

void PowerOn(const MachineConfig& config, Host& host) {
  const uint64_t powerOns = machine.powerOn + 1;
  machine = Machine{};
  machine.powerOn = powerOns;
  machine.config = config;
  machine.host = &host;
  machine.text.columns = 80;
  machine.text.rows = config.textRows;
  machine.text.gridColumns = 80;
  machine.text.gridRows = config.textRows;
  machine.text.cells.assign(static_cast<std::size_t>(80 * config.textRows), TextCell{});
  machine.video.palette = DefaultPalette(0, config.adapter);
  machine.clock.startNow = host.Now();
  const Pace pace = PaceFor(config.pace, config.adapter);
  if (pace != Pace::Instant) {
    machine.pace.microseconds = &InfoOf(pace).microseconds;
    machine.pace.due = machine.clock.startNow;
    machine.pace.nextTick = NextTickAfter(machine.pace.due);
  }
  ResetMouseDriver(machine.mouse, config.mouse, VirtualRangeOf(0, 80, config.textRows));
}

void PollHost(PollKind kind) {
  if (machine.host == nullptr) return;
  if (kind != PollKind::Clock) machine.clock.sameTickReadings = 0;
  if (kind != PollKind::Keyboard) {
    machine.clock.emptyKeyPolls = 0;
    EndKeyWait();
  }
  if (++machine.clock.pollsSinceWait >= kMostPollsInATick) WaitForTickAfter(TickAt(MachineNow()));
  TakeInput();
  PresentIfChanged();
}

double MachineNow() {
  const double now = machine.host->Now();
  PaceState& pace = machine.pace;
  if (pace.microseconds == nullptr) return now;
  if (now > pace.due) {
    pace.due = now;
    pace.nextTick = NextTickAfter(now);
  }
  return pace.due;
}

void ChargeWork(Work work, int32_t count) {
  PaceState& pace = machine.pace;
  if (pace.microseconds == nullptr || count <= 0) return;
  pace.due += (*pace.microseconds)[static_cast<std::size_t>(work)] * 1e-6 * count;
  if (pace.due >= pace.nextTick) CatchUp();
}

// Calling this repeatedly is harmless: the flag is cleared before the host is told, so each
// announced wait is ended once.
void EndKeyWait() {
  if (!machine.clock.waitingForKey || machine.host == nullptr) return;
  machine.clock.waitingForKey = false;
  machine.host->WaitingForKey(false);
}

// Pixels and text are spans into the machine's own buffers, not copies, so a mode switch or grid
// change can invalidate them. Colours are resolved into the Display itself.
Display Snapshot() {
  Display display;
  const VideoState& video = machine.video;
  display.adapter = machine.config.adapter;
  display.mode = video.mode;
  if (video.mode != 0) {
    display.width = video.width;
    display.height = video.height;
    // Page 0 is shown whatever activePage says. In text mode the pixel span stays empty, although
    // buffers from an earlier graphics mode may still be held.
    display.pixels = video.pages.front();
  }
  const PaletteFamily family = video.mode == 0
                                   ? PaletteFamily::ColourNumber
                                   : kModes[static_cast<std::size_t>(video.mode)].family;
  const int attributes = video.mode == 0 ? 16 : video.attributes;
  // Entries past the mode's attributes keep their default, black.
  for (int a = 0; a < attributes; ++a) {
    const auto index = static_cast<std::size_t>(a);
    display.colours[index] = ColourOf(family, video.palette[index], false);
    display.blinkColours[index] = ColourOf(family, video.palette[index], true);
  }
  display.textColumns = machine.text.gridColumns;
  display.textRows = machine.text.gridRows;
  display.text = machine.text.cells;
  display.cursorRow = machine.text.cursorRow;
  display.cursorColumn = machine.text.cursorColumn;
  display.virtualWidth = machine.mouse.range.width;
  display.virtualHeight = machine.mouse.range.height;
  display.modeChanged = machine.modeDirty;
  display.pixelsChanged = machine.pixelsDirty;
  display.paletteChanged = machine.paletteDirty;
  display.textChanged = machine.textDirty;
  display.frame = machine.frames;
  return display;
}

void PresentIfChanged() {
  if (machine.host == nullptr) return;
  if (!(machine.modeDirty || machine.pixelsDirty || machine.paletteDirty || machine.textDirty))
    return;
  // The snapshot copies the change flags, so it must be taken before they are cleared. It also
  // takes the frame number before the increment, so the first presentation after power-on is frame
  // 0.
  const Display display = Snapshot();
  machine.modeDirty = machine.pixelsDirty = machine.paletteDirty = machine.textDirty = false;
  ++machine.frames;
  machine.host->Present(display);
}

double ElapsedSeconds() {
  if (machine.host == nullptr) return 0;
  return MachineNow() - machine.clock.startNow;
}

// Any time already in the event is overwritten, so callers need not fill it in.
void EmitTrace(TraceEvent event) {
  if (machine.host == nullptr) return;
  event.seconds = ElapsedSeconds();
  machine.host->Trace(event);
}

std::vector<std::string> TextRows() {
  std::vector<std::string> rows;
  const TextState& text = machine.text;
  for (int r = 0; r < text.gridRows; ++r) {
    std::string row;
    for (int c = 0; c < text.gridColumns; ++c)
      row.push_back(static_cast<char>(
          text.cells[static_cast<std::size_t>(r * text.gridColumns + c)].character));
    rows.push_back(std::move(row));
  }
  return rows;
}

uint64_t ReserveMemory(int64_t bytes, std::string_view where) {
  // Comparing against what is left means a request for exactly the remaining bytes succeeds and
  // one byte more fails, with nothing taken.
  if (bytes > machine.config.memoryBytes - machine.memoryInUse) Fail(kOutOfMemory, where);
  machine.memoryInUse += bytes;
  return machine.powerOn;
}

void ReleaseMemory(int64_t bytes, uint64_t ticket) {
  // PowerOn has already set memoryInUse to zero, so a release with an older ticket must not be
  // subtracted from the new run's use.
  if (ticket == machine.powerOn)
    machine.memoryInUse = std::max<int64_t>(0, machine.memoryInUse - bytes);
}

namespace {

// The start-up display: text mode 0 with 80 columns and the start-up rows.
void RestoreStartDisplay() {
  const TextState& text = machine.text;
  // Leaving early keeps the program's last text on the screen; going on clears it.
  if (machine.video.mode == 0 && text.columns == 80 && text.rows == machine.config.textRows) return;
  // The mode comes first because SetTextSize fails outside mode 0.
  SetScreenMode(0);
  SetTextSize(80, machine.config.textRows);
}

// Writes the report of a failure nobody guarded and, when someone watches, waits for a key.
void ReportUnguarded(const Failure& failure) {
  // Both exceptions are swallowed so that trouble while reporting, or a Quit during the wait,
  // cannot replace the original failure; the status stays 255.
  try {
    if (machine.text.cursorColumn != 1) PrintText("", true);
    PrintText(failure.text, true);
    PresentIfChanged();
    if (machine.host->Watched()) {
      PrintText("Hit any key to return to system");
      // Keys typed before the failure are thrown away, otherwise one of them would dismiss the
      // report at once.
      machine.keyboard.clear();
      while (ReadKey().empty()) {
      }
    }
  } catch (const ProgramEnd&) {
  } catch (const Failure&) {
  }
}

}  // namespace

RunResult RunOnMachine(const MachineConfig& config, Host& host, void (*program)()) {
  PowerOn(config, host);
  RunResult result;
  try {
    program();
  } catch (const ProgramEnd& end) {
    result.status = end.status;
  } catch (const Failure& failure) {
    machine.pace.microseconds = nullptr;  // the report costs nothing: it is not the program's
    result.status = 255;
    result.report = failure.text;
    ReportUnguarded(failure);
  }
  machine.pace.microseconds = nullptr;  // restoring the start-up display is the host's
  EndKeyWait();                         // a run stopped from outside while it waited for a key
  try {
    RestoreStartDisplay();
    PresentIfChanged();
  } catch (const Failure&) {
  }
  TraceEvent text = TraceEvent::Of(TraceEvent::Kind::Text);
  text.rows = TextRows();
  EmitTrace(text);
  TraceEvent exit = TraceEvent::Of(TraceEvent::Kind::Exit);
  exit.status = result.status;
  EmitTrace(exit);
  return result;
}

}  // namespace screen
