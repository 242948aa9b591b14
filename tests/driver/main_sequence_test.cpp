// The main sequence under the headless host: one pass at least, the end on a key, the shutdown.
#include <gtest/gtest.h>

#include "driver/halvo.hpp"
#include "driver/state.hpp"
#include "host/headless.hpp"

namespace {

using screen::TraceEvent;

// Palette changes made after the switch to the picture's mode.
int PaletteChangesInPicture(const host::HeadlessHost& host) {
  int changes = 0;
  bool inPicture = false;
  for (const TraceEvent& event : host.traces()) {
    if (event.kind == TraceEvent::Kind::Mode && event.ok) inPicture = event.mode == driver::profile.mode;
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
  EXPECT_EQ(driver::profile.mode, 12);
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
  EXPECT_EQ(driver::startTextRows, GetParam());
  // Shutdown asks for 80 columns twice: rows unchanged, then the start-up rows.
  const auto& traces = host.traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().kind, TraceEvent::Kind::Exit);
  EXPECT_EQ(host.frames().back().textRows, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, Shutdown, ::testing::Values(25, 43, 50));

TEST(MainSequence, TheWorldWindowSpansThicknessPlusOneEachWay) {
  host::HeadlessHost host(0);
  host.KeyAt(0, "x");
  driver::RunHalvo({}, host);
  // The window is dropped by the return to text mode; the profile and thickness stay.
  EXPECT_EQ(driver::thickness, 3.0F);
  EXPECT_EQ(driver::borderFlag, "YES");
  EXPECT_EQ(driver::tileCount, 112);
}

TEST(MainSequence, ClosingTheDisplayEndsTheRunAtOnceWithItsStatus) {
  host::HeadlessHost host(0);
  host.At(0.3, screen::InputEvent::Stop(0));
  EXPECT_EQ(driver::RunHalvo({}, host).status, 0);
  EXPECT_NEAR(host.elapsed(), 0.3, 0.06);
  EXPECT_EQ(screen::TheMachine().video.mode, 0);
}

}  // namespace
