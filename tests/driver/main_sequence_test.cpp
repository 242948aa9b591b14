// The main sequence under the headless host: one pass at least, the end on a key, the shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "mouse/mouse.hpp"
#include "render/render.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "state/state.hpp"
#include "surface/surface.hpp"

namespace {

using screen::TraceEvent;

// The display as the program itself leaves it at EndProgram, before the machine puts the
// start-up display back (which would hide a shutdown that never resized the text screen).
struct LeftBehind {
  int16_t mode = -1, columns = 0, rows = 0;
};
LeftBehind leftBehind;

void MainSequenceNotingItsEnd() {
  try {
    driver::MainSequence();
  } catch (const screen::ProgramEnd&) {
    const screen::Machine& machine = screen::TheMachine();
    leftBehind = {machine.video.mode, machine.text.columns, machine.text.rows};
    throw;
  }
}

// RunHalvo with the program's end noted.
screen::RunResult RunNotingTheEnd(const screen::MachineConfig& config, host::HeadlessHost& host) {
  leftBehind = {};
  state::ResetSharedState();
  render::ResetRotation();
  mouse::ResetMouseModule();
  return screen::RunOnMachine(config, host, MainSequenceNotingItsEnd);
}

// A headless host that notes the world window whenever the program polls in a graphics mode.
class WindowWatch : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void PollInput(std::vector<screen::InputEvent>& events) override {
    const screen::VideoState& video = screen::TheMachine().video;
    if (video.mode != 0) windows.push_back(video.window);
    HeadlessHost::PollInput(events);
  }
  std::vector<screen::WorldWindow> windows;
};

// tileOrder as the depth sort first finds it: its first progress report comes before it moves
// anything, and is the first report after the geometry's closing (-1, -1).
std::vector<int16_t> orderBeforeTheSort;
bool geometryReported = false;

void NoteTheOrderTheSortStartsFrom(int16_t first, int16_t second) {
  if (geometryReported && orderBeforeTheSort.empty())
    orderBeforeTheSort.assign(state::tileOrder.Data(), state::tileOrder.Data() + state::tileCount);
  if (first == -1 && second == -1) geometryReported = true;
  driver::ShowTileNumbers(first, second);
}

// Palette changes made after the switch to the picture's mode.
int PaletteChangesInPicture(const host::HeadlessHost& host) {
  int changes = 0;
  bool inPicture = false;
  for (const TraceEvent& event : host.traces()) {
    if (event.kind == TraceEvent::Kind::Mode && event.ok)
      inPicture = event.mode == state::profile.mode;
    if (inPicture && event.kind == TraceEvent::Kind::Palette) ++changes;
  }
  return changes;
}

TEST(MainSequence, AKeyPendingBeforeTheStartEndsTheRunAfterExactlyOnePass) {
  host::HeadlessHost host(36000);
  host.KeyAt(0, "x");
  const screen::RunResult result = driver::RunHalvo({}, host);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.report.empty());
  EXPECT_EQ(state::profile.mode, 12);
  // The set-up step and one rotation step each recolour attributes 14 down to 1.
  EXPECT_EQ(PaletteChangesInPicture(host), 2 * 14);
  EXPECT_LT(host.elapsed(), 3 * 65536.0 / 1193182.0);
}

TEST(MainSequence, RunsOnePassPerTickUntilTheKey) {
  host::HeadlessHost host(36000);
  host.KeyAt(1.0, "x");
  EXPECT_EQ(driver::RunHalvo({}, host).status, 0);
  const int steps = PaletteChangesInPicture(host) / 14 - 1;
  EXPECT_GE(steps, 9);   // at most two ticks a pass
  EXPECT_LE(steps, 19);  // at least one tick a pass
  EXPECT_NEAR(host.elapsed(), 1.0, 0.12);
}

class Shutdown : public ::testing::TestWithParam<int16_t> {};

TEST_P(Shutdown, RestoresEightyColumnsAndTheStartUpRows) {
  host::HeadlessHost host(0);
  host.KeyAt(0.5, "x");
  screen::MachineConfig config;
  config.textRows = GetParam();
  EXPECT_EQ(driver::RunHalvo(config, host).status, 0);
  const screen::Machine& machine = screen::TheMachine();
  EXPECT_EQ(machine.video.mode, 0);
  EXPECT_EQ(machine.text.columns, 80);
  EXPECT_EQ(machine.text.rows, GetParam());
  EXPECT_EQ(state::startTextRows, GetParam());
  // Shutdown asks for 80 columns twice: rows unchanged, then the start-up rows.
  const auto& traces = host.traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().kind, TraceEvent::Kind::Exit);
  EXPECT_EQ(host.frames().back().textRows, GetParam());
}

TEST_P(Shutdown, TheProgramItselfReturnsToEightyColumnsAndTheStartUpRows) {
  host::HeadlessHost host(0);
  host.KeyAt(0.5, "x");
  screen::MachineConfig config;
  config.textRows = GetParam();
  EXPECT_EQ(RunNotingTheEnd(config, host).status, 0);
  EXPECT_EQ(leftBehind.mode, 0);
  EXPECT_EQ(leftBehind.columns, 80);
  EXPECT_EQ(leftBehind.rows, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, Shutdown, ::testing::Values(25, 43, 50));

TEST(MainSequence, TheWorldWindowSpansThicknessPlusOneEachWay) {
  WindowWatch host(0);
  host.KeyAt(0.5, "x");
  EXPECT_EQ(driver::RunHalvo({}, host).status, 0);
  EXPECT_EQ(state::thickness, 3.0F);
  // Throughout the animation: (-4, -4) to (4, 4).
  ASSERT_FALSE(host.windows.empty());
  for (const screen::WorldWindow& window : host.windows) {
    EXPECT_TRUE(window.set);
    EXPECT_EQ(window.xMin, -4.0F);
    EXPECT_EQ(window.yMin, -4.0F);
    EXPECT_EQ(window.xMax, 4.0F);
    EXPECT_EQ(window.yMax, 4.0F);
  }
}

TEST(MainSequence, TheSortStartsFromTheTileOrderZeroOneTwoAndSoOn) {
  orderBeforeTheSort.clear();
  geometryReported = false;
  driver::surfaceProgress = NoteTheOrderTheSortStartsFrom;
  host::HeadlessHost host(0);
  host.KeyAt(0, "x");
  const int status = driver::RunHalvo({}, host).status;
  driver::surfaceProgress = driver::ShowTileNumbers;
  EXPECT_EQ(status, 0);
  std::vector<int16_t> identity(112);
  std::iota(identity.begin(), identity.end(), int16_t{0});
  EXPECT_EQ(orderBeforeTheSort, identity);
}

TEST(MainSequence, ClosingTheDisplayEndsTheRunAtOnceWithItsStatus) {
  host::HeadlessHost host(0);
  host.At(0.3, screen::InputEvent::Stop(0));
  EXPECT_EQ(driver::RunHalvo({}, host).status, 0);
  EXPECT_NEAR(host.elapsed(), 0.3, 0.06);
  EXPECT_EQ(screen::TheMachine().video.mode, 0);
}

}  // namespace
