// The mouse activity watch: samples in cells and completed clicks, and how they end the
// animation of a whole run under the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "mouse/activity.hpp"
#include "mouse/mouse.hpp"
#include "screen/interrupts.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace {

using screen::InputEvent;

// --- Single samples on a powered-on machine ---------------------------------------------------

class Sample : public ::testing::Test {
 protected:
  void SetUp() override {
    mouse::ResetMouseModule();
    screen::PowerOn({}, host_);
  }
  void TearDown() override { mouse::ResetMouseModule(); }

  mouse::MouseState Take() {
    mouse::MouseState state{9, 9, 9, 9};
    mouse::SampleMouse(state);
    return state;
  }

  host::HeadlessHost host_{0};
};

TEST_F(Sample, ReadsTheCellAndCompletedClicksAsTruthValues) {
  EXPECT_EQ(Take(), (mouse::MouseState{14, 41, 0, 0}));  // (320, 100) at the start
  host_.At(0, InputEvent::Press(0, true));
  host_.At(0, InputEvent::Press(1, true));
  EXPECT_EQ(Take(), (mouse::MouseState{14, 41, 0, 0}));  // held: nothing completed yet
  screen::MouseButton(screen::TheMachine().mouse, 0, false);
  screen::MouseButton(screen::TheMachine().mouse, 1, false);
  EXPECT_EQ(Take(), (mouse::MouseState{14, 41, -1, -1}));
  EXPECT_EQ(Take(), (mouse::MouseState{14, 41, 0, 0}));
}

TEST_F(Sample, AMiddleClickIsReadAndDropped) {
  screen::MouseButton(screen::TheMachine().mouse, 2, true);
  Take();
  screen::MouseButton(screen::TheMachine().mouse, 2, false);
  EXPECT_EQ(Take(), (mouse::MouseState{14, 41, 0, 0}));
  EXPECT_EQ(mouse::heldButtons, 0);
}

TEST_F(Sample, TakesThePositionAndTheButtonsInTwoSeparateDriverCalls) {
  std::vector<int16_t> functions;
  screen::OverrideInterrupt(0x33, [&](screen::RegisterRecordX& r) {
    functions.push_back(r.ax);
    r.bx = 0;
    r.cx = 8;
    r.dx = 16;
  });
  EXPECT_EQ(Take(), (mouse::MouseState{3, 2, 0, 0}));
  EXPECT_EQ(functions, (std::vector<int16_t>{3, 3}));
  screen::ClearInterruptOverrides();
}

// The start screen, the picture's mode: a sample in each with the pointer untouched.
struct KeptPlaceCase {
  screen::Adapter adapter;
  int16_t rows;
  int16_t mode;
  int16_t row;  // of the start screen's centre
};

class KeptPlace : public ::testing::TestWithParam<KeptPlaceCase> {};

TEST_P(KeptPlace, ASampleInTextModeEqualsOneInTheGraphicsMode) {
  mouse::ResetMouseModule();
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.adapter = GetParam().adapter;
  config.textRows = GetParam().rows;
  screen::PowerOn(config, host);
  mouse::MouseState inText, inGraphics;
  mouse::SampleMouse(inText);
  screen::SetScreenMode(GetParam().mode);
  mouse::SampleMouse(inGraphics);
  EXPECT_EQ(inText, inGraphics);
  EXPECT_EQ(inText.column, 41);
  EXPECT_EQ(inText.row, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptPlace,
                         ::testing::Values(KeptPlaceCase{screen::Adapter::Vga, 25, 12, 14},
                                           KeptPlaceCase{screen::Adapter::Vga, 50, 12, 26},
                                           KeptPlaceCase{screen::Adapter::Ega, 43, 9, 22},
                                           KeptPlaceCase{screen::Adapter::Mcga, 25, 13, 14},
                                           KeptPlaceCase{screen::Adapter::Cga, 25, 1, 14},
                                           KeptPlaceCase{screen::Adapter::Hercules, 25, 3, 14}));

TEST(KeptPlace, APointerMovedBeforeTheFirstSampleReadsTheSameCellInTextAndMode12) {
  // x 324 is cell 41.5, the even 42: the 80-column text screen reports x to the pixel, as mode 12
  // does, so the two samples agree wherever the pointer stands.
  mouse::ResetMouseModule();
  host::HeadlessHost host(0);
  host.At(0, InputEvent::Move(4, 0));
  screen::PowerOn({}, host);
  mouse::MouseState inText, inGraphics;
  mouse::SampleMouse(inText);
  screen::SetScreenMode(12);
  mouse::SampleMouse(inGraphics);
  EXPECT_EQ(inText, inGraphics);
  EXPECT_EQ(inText.column, 42);
}

// --- Whole runs ---------------------------------------------------------------------------------

// Every sample the program takes, with the emulated time: interrupt 0x33 goes to the machine's
// own driver through a recorder.
struct SampleLog {
  struct Entry {
    double at;  // emulated seconds when the sample read the position
  };
  std::vector<Entry> samples;  // the first is the program's first sample
  int positionReads = 0;

  int Passes() const { return static_cast<int>(samples.size()) - 1; }
};

struct WholeRun {
  screen::RunResult result;
  double elapsed = 0;
  SampleLog log;
  int paletteChanges = 0;  // palette entries set after the switch to the picture's mode
};

// Palette changes made after the switch to the picture's mode: the set-up step and one
// rotation step a pass each recolour the tile attributes (14 of them in mode 12).
int PaletteChangesInPicture(const host::HeadlessHost& host) {
  int changes = 0;
  bool inPicture = false;
  for (const screen::TraceEvent& event : host.traces()) {
    if (event.kind == screen::TraceEvent::Kind::Mode && event.ok)
      inPicture = event.mode == state::profile.mode;
    if (inPicture && event.kind == screen::TraceEvent::Kind::Palette) ++changes;
  }
  return changes;
}

constexpr int kTileAttributesMode12 = 14;

// Runs the whole program with `script` applied to the host; the run is stopped by a key at
// `keyAt` seconds if nothing else ends it. `record` wraps the driver to log every sample.
WholeRun RunWith(void (*script)(host::HeadlessHost&), double keyAt, bool mouseDriver = true,
                 bool record = true) {
  WholeRun run;
  host::HeadlessHost host(36000);
  script(host);
  host.KeyAt(keyAt, "x");
  host.StopAfter(keyAt + 5, 124);
  if (record) {
    screen::OverrideInterrupt(0x33, [&run, &host](screen::RegisterRecordX& r) {
      screen::MouseInterrupt(screen::TheMachine().mouse, r);
      if (r.ax != 3) return;
      // SampleMouse reads the position, then the buttons: log the pair as one sample.
      if (run.log.positionReads++ % 2 == 0) run.log.samples.push_back({host.elapsed()});
    });
  }
  screen::MachineConfig config;
  config.mouse = mouseDriver;
  run.result = driver::RunHalvo(config, host);
  screen::ClearInterruptOverrides();
  run.elapsed = host.elapsed();
  run.paletteChanges = PaletteChangesInPicture(host);
  return run;
}

// A whole run ends by the mouse at the pass after the event at `eventAt`, not by the key.
void ExpectEndedByTheMouseSoonAfter(const WholeRun& run, double eventAt) {
  EXPECT_EQ(run.result.status, 0);
  EXPECT_GE(run.elapsed, eventAt);
  EXPECT_LT(run.elapsed, eventAt + 3 * 65536.0 / 1193182.0);
  ASSERT_GE(run.log.samples.size(), 2U);
  // The last pass is the first whose sample was taken after the event.
  const auto& samples = run.log.samples;
  EXPECT_GE(samples.back().at, eventAt);
  EXPECT_LT(samples[samples.size() - 2].at, eventAt);
  EXPECT_NE(state::currentMouse, state::firstMouse);
  // That pass still made its rotation step.
  EXPECT_EQ(run.paletteChanges, (1 + run.log.Passes()) * kTileAttributesMode12);
}

void ExpectEndedByTheKey(const WholeRun& run, double keyAt) {
  EXPECT_EQ(run.result.status, 0);
  EXPECT_NEAR(run.elapsed, keyAt, 0.12);
  EXPECT_EQ(state::currentMouse, state::firstMouse);
}

constexpr double kEvent = 0.5;
constexpr double kKey = 1.5;

TEST(ActivityWatch, AMoveWithinTheStartCellDoesNotEndTheAnimation) {
  // (320, 100) is cell (14, 41), which runs to x 323 and y 108.
  const WholeRun run = RunWith(
      [](host::HeadlessHost& h) {
        h.At(kEvent, InputEvent::Move(3, 3));
        h.At(kEvent + 0.2, InputEvent::Move(0, 3.9));
      },
      kKey);
  ExpectEndedByTheKey(run, kKey);
  EXPECT_EQ(state::firstMouse, (mouse::MouseState{14, 41, 0, 0}));
}

TEST(ActivityWatch, AMoveIntoAnotherCellEndsItAfterThatPassesStep) {
  const WholeRun run =
      RunWith([](host::HeadlessHost& h) { h.At(kEvent, InputEvent::Move(4, 0)); }, kKey);
  ExpectEndedByTheMouseSoonAfter(run, kEvent);
  EXPECT_EQ(state::currentMouse, (mouse::MouseState{14, 42, 0, 0}));
}

TEST(ActivityWatch, AMoveUpOnePixelLeavesTheStartCell) {
  // y 100 gives 13.5, to the even 14; y 99 gives 13.375, row 13.
  const WholeRun run =
      RunWith([](host::HeadlessHost& h) { h.At(kEvent, InputEvent::Move(0, -1)); }, kKey);
  ExpectEndedByTheMouseSoonAfter(run, kEvent);
  EXPECT_EQ(state::currentMouse, (mouse::MouseState{13, 41, 0, 0}));
}

struct ClickRun {
  const char* name;
  std::vector<int> buttons;  // pressed at kEvent, released at kEvent + 0.2
  bool ends;
  mouse::MouseState last;
};

class Clicks : public ::testing::TestWithParam<ClickRun> {};

TEST_P(Clicks, ACompletedLeftOrRightClickEndsTheAnimation) {
  static std::vector<int> buttons;
  buttons = GetParam().buttons;
  const WholeRun run = RunWith(
      [](host::HeadlessHost& h) {
        for (int b : buttons) h.At(kEvent, InputEvent::Press(b, true));
        for (int b : buttons) h.At(kEvent + 0.2, InputEvent::Press(b, false));
      },
      kKey);
  if (GetParam().ends) {
    ExpectEndedByTheMouseSoonAfter(run, kEvent + 0.2);
  } else {
    ExpectEndedByTheKey(run, kKey);
  }
  EXPECT_EQ(state::currentMouse, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Clicks,
    ::testing::Values(ClickRun{"left", {0}, true, {14, 41, -1, 0}},
                      ClickRun{"right", {1}, true, {14, 41, 0, -1}},
                      ClickRun{"middle_alone", {2}, false, {14, 41, 0, 0}},
                      ClickRun{"left_and_middle", {0, 2}, true, {14, 41, -1, 0}},
                      ClickRun{"left_and_right", {1, 0}, true, {14, 41, -1, -1}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ActivityWatch, AClickBetweenTwoSamplesIsNotSeen) {
  const WholeRun run = RunWith(
      [](host::HeadlessHost& h) {
        h.At(kEvent, InputEvent::Press(0, true));
        h.At(kEvent, InputEvent::Press(0, false));
      },
      kKey);
  ExpectEndedByTheKey(run, kKey);
}

TEST(ActivityWatch, AButtonHeldAtStartAndReleasedBeforeTheFirstPassEndsItAfterOneStep) {
  // Pressed before the first sample; released once the display probe begins, that is after
  // the first sample and before the first pass.
  const WholeRun run = RunWith(
      [](host::HeadlessHost& h) {
        h.At(0, InputEvent::Press(1, true));
        h.onTrace = [&h, released = false](const screen::TraceEvent& event) mutable {
          if (released || event.kind != screen::TraceEvent::Kind::Mode) return;
          released = true;
          h.At(h.elapsed(), InputEvent::Press(1, false));
        };
      },
      kKey);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(state::firstMouse, (mouse::MouseState{14, 41, 0, 0}));
  EXPECT_EQ(state::currentMouse, (mouse::MouseState{14, 41, 0, -1}));
  EXPECT_EQ(run.log.Passes(), 1);
  EXPECT_EQ(run.paletteChanges, 2 * kTileAttributesMode12);
}

TEST(ActivityWatch, AButtonHeldThroughTheRunDoesNotEndIt) {
  const WholeRun run =
      RunWith([](host::HeadlessHost& h) { h.At(0, InputEvent::Press(0, true)); }, kKey);
  ExpectEndedByTheKey(run, kKey);
  EXPECT_GT(run.log.Passes(), 10);
}

TEST(ActivityWatch, WithNoDriverOnlyAKeyEndsTheAnimation) {
  const WholeRun run = RunWith(
      [](host::HeadlessHost& h) {
        h.At(kEvent, InputEvent::Move(200, 100));
        h.At(kEvent, InputEvent::Press(0, true));
        h.At(kEvent + 0.1, InputEvent::Press(0, false));
        h.At(kEvent + 0.2, InputEvent::Press(1, true));
        h.At(kEvent + 0.3, InputEvent::Press(1, false));
      },
      kKey, /*mouseDriver=*/false, /*record=*/false);
  ExpectEndedByTheKey(run, kKey);
  EXPECT_EQ(state::firstMouse, (mouse::MouseState{1, 1, 0, 0}));
}

TEST(ActivityWatch, TheRealDriverPathEndsTheRunOnAMoveToo) {
  // No recorder: interrupt 0x33 reaches the machine's driver directly.
  const WholeRun run = RunWith([](host::HeadlessHost& h) { h.At(kEvent, InputEvent::Move(-9, 0)); },
                               kKey, true, false);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_GE(run.elapsed, kEvent);
  EXPECT_LT(run.elapsed, kEvent + 3 * 65536.0 / 1193182.0);
  EXPECT_EQ(state::currentMouse, (mouse::MouseState{14, 40, 0, 0}));
}

}  // namespace
