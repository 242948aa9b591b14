// Keyboard, clock, random numbers and the program's end. Repeated polls of the clock within one
// tick, or of an empty keyboard, tell the host that the program is only waiting.
#include <bit>
#include <cmath>

#include "screen/failure.hpp"
#include "screen/machine.hpp"

namespace screen {

namespace {

// A third reading within one tick means the program is only watching the clock: it then waits
// for the next tick. Two readings in a tick are what one round of a delay loop takes, and the
// tick that a wait has just reached must still be seen by both of them.
constexpr int kReadingsBeforeWaiting = 3;

}  // namespace

int64_t TickAt(double now) { return static_cast<int64_t>(std::floor(now * kTicksPerSecond)); }

// Nudged so that the time lies inside the tick.
double TickStart(int64_t tick) { return static_cast<double>(tick) / kTicksPerSecond + 1e-6; }

void WaitForTickAfter(int64_t tick) {
  Machine& machine = TheMachine();
  PresentIfChanged();
  machine.clock.pollsSinceWait = 0;
  machine.host->WaitUntil(TickStart(tick + 1));
  MachineNow();  // work charged from here on starts when the wait ended
}

std::string ReadKey() {
  Machine& machine = TheMachine();
  PollHost(PollKind::Keyboard);
  if (machine.keyboard.empty() && ++machine.clock.emptyKeyPolls >= 2) {
    if (!machine.clock.waitingForKey) {
      machine.clock.waitingForKey = true;
      machine.host->WaitingForKey(true);
    }
    WaitForTickAfter(TickAt(MachineNow()));
    PollHost(PollKind::Keyboard);
  }
  if (machine.keyboard.empty()) return "";
  machine.clock.emptyKeyPolls = 0;
  EndKeyWait();
  std::string key = std::move(machine.keyboard.front());
  machine.keyboard.pop_front();
  return key;
}

float ClockSeconds() {
  Machine& machine = TheMachine();
  PollHost(PollKind::Clock);
  ClockState& clock = machine.clock;
  int64_t tick = TickAt(MachineNow());
  if (tick == clock.lastTick && ++clock.sameTickReadings >= kReadingsBeforeWaiting) {
    WaitForTickAfter(tick);
    PollHost(PollKind::Clock);
    tick = TickAt(MachineNow());
  }
  if (tick != clock.lastTick) {
    clock.lastTick = tick;
    clock.sameTickReadings = 1;
  }
  const int64_t ticksToday = ((tick % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
  const double seconds = static_cast<double>(ticksToday) / kTicksPerSecond;
  return static_cast<float>(std::nearbyint(seconds * 100.0) / 100.0);
}

float RandomFraction() {
  // SplitMix64: small, uniform, and the same sequence for the same seed.
  uint64_t z = (TheMachine().randomState += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * 0x1.0p-24F;
}

void SeedRandom(double seed) {
  TheMachine().randomState = std::bit_cast<uint64_t>(seed) ^ 0x853c49e6748fea9bULL;
}

void EndProgram() { throw ProgramEnd{0}; }

}  // namespace screen
