// The emulated PC behind the screen services: its configuration, its hardware state in plain
// structs, and the polling points through which it meets its host.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "screen/adapters.hpp"
#include "screen/host.hpp"
#include "screen/mouse_driver.hpp"
#include "screen/pace.hpp"
#include "screen/services.hpp"

namespace screen {

inline constexpr int32_t kDefaultMemory = 384 * kKilobyte;
inline constexpr std::size_t kKeyboardBufferSize = 15;
inline constexpr std::size_t kFillQueueCapacity = 8192;  // spans waiting in FloodFill
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
inline constexpr int64_t kTicksPerDay = 1573040;
// A PC polls its clock, keyboard and mouse at most this often within one tick; a program that
// polls more without waiting sees the next tick (so a mixed polling loop cannot stop time).
inline constexpr int kMostPollsInATick = 65536;

struct MachineConfig {
  Adapter adapter = Adapter::Vga;
  int16_t textRows =
      25;  // rows of the start-up text screen; one the adapter shows (the settings check it)
  bool mouse = true;                     // whether a mouse driver answers interrupt 0x33
  int32_t memoryBytes = kDefaultMemory;  // budget for array storage
  Pace pace = Pace::Instant;             // what the program's work costs (Automatic: by adapter)
};

struct WorldWindow {
  bool set = false;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct VideoState {
  int16_t mode = 0;
  int16_t activePage = 0;
  int16_t width = 0, height = 0;  // graphics pixels
  int16_t attributes = 16;
  std::vector<std::vector<uint8_t>> pages;  // attributes, page 0 is the one shown
  std::array<int32_t, 256> palette{};       // colour value of each attribute, in the mode's family
  int16_t colourSet = 1;                    // mode 1
  WorldWindow window;
  WorldPoint pen;
};

struct TextState {
  int16_t columns = 80, rows = 25;          // the text mode's size
  int16_t gridColumns = 80, gridRows = 25;  // the character grid of the current mode
  std::vector<TextCell> cells;
  int16_t cursorRow = 1, cursorColumn = 1;
  uint8_t foreground = 7;
};

struct ClockState {
  double startNow = 0;         // host time when the machine was powered on
  int64_t lastTick = -1;       // tick of the latest ClockSeconds reading
  int sameTickReadings = 0;    // consecutive readings within that tick
  int emptyKeyPolls = 0;       // consecutive ReadKey calls that found nothing
  bool waitingForKey = false;  // the host was told that the program only waits for a key
  int pollsSinceWait = 0;      // polling points of any kind since the host last let time pass
};

// The emulated time the program's work has cost. `due` runs ahead of the host's clock by the work
// charged since the machine last caught up, never by a whole tick: once it reaches `nextTick` the
// machine presents the display and lets the host's time catch up with it.
struct PaceState {
  const CostTable* microseconds = nullptr;  // null: work costs nothing (the instant pace)
  double due = 0;                           // host time at which the charged work is done
  double nextTick = 0;                      // host time at which the tick after `due` begins
};

struct Machine {
  MachineConfig config;
  Host* host = nullptr;
  VideoState video;
  TextState text;
  ClockState clock;
  PaceState pace;
  std::deque<std::string> keyboard;
  uint64_t randomState = 0x853c49e6748fea9bULL;
  int64_t memoryInUse = 0;
  uint64_t powerOn = 0;  // counts power-ons, tickets array storage
  MouseDriver mouse;
  // What changed since the last presentation.
  bool modeDirty = true, pixelsDirty = true, paletteDirty = true, textDirty = true;
  uint64_t frames = 0;
};

// The one machine; the services work on it.
Machine& TheMachine();

// Resets the whole machine to its power-on state: the start-up text screen, an empty keyboard,
// the mouse at the centre, the full memory budget, and `host` as its outside world.
void PowerOn(const MachineConfig& config, Host& host);

// What the program was doing when it reached a polling point: reading the clock, reading the
// keyboard, or anything else (a mouse-driver call). Repeated clock or keyboard polls are waiting.
enum class PollKind : uint8_t { Clock, Keyboard, Other };

// A polling point: takes the host's input into the keyboard and mouse, and presents what
// changed. A Quit event ends the program here (ProgramEnd).
void PollHost(PollKind kind = PollKind::Other);
// The time of day on the machine's clock, in host seconds: the host's time, or the time the work
// charged so far reaches when that is later.
double MachineNow();
// The clock tick a host time falls in (ticks since the host's midnight, not yet wrapped).
int64_t TickAt(double now);
// The host time at which `tick` begins (just inside it).
double TickStart(int64_t tick);
// Tells the host, if it was told that the program only waits for a key, that it no longer does.
void EndKeyWait();
// Presents what changed and lets the host sleep until the tick after `tick` (or input).
void WaitForTickAfter(int64_t tick);
// Presents the display if anything changed since the last presentation.
void PresentIfChanged();
// The display as the host sees it now.
Display Snapshot();
// Emulated seconds since power-on.
double ElapsedSeconds();
// Records an observation for the host's trace, stamped with the emulated time.
void EmitTrace(TraceEvent event);
// The text screen's rows as plain text.
std::vector<std::string> TextRows();
// The colour a palette value of `family` shows, 0-63 per component (`blinkOff` for the off phase).
Rgb ColourOf(PaletteFamily family, int32_t value, bool blinkOff = false);
// The palette a mode starts with on an adapter (entries beyond its attributes are 0).
std::array<int32_t, 256> DefaultPalette(int mode, Adapter adapter);
// The colour values of mode 1's colour sets, attributes 1-3.
std::array<int32_t, 3> ColourSetValues(int set);

struct RunResult {
  int status = 0;
  std::string report;  // the unguarded failure's report; empty when the run ended normally
};

// Powers the machine on, runs `program` on it to its end, and restores the start-up display.
// An unguarded failure is reported on the display (and in `report`), waits for a key when the
// host is watched, and ends with status 255.
RunResult RunOnMachine(const MachineConfig& config, Host& host, void (*program)());

}  // namespace screen
