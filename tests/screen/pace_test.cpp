// The period's pace: the default run's phases (computing, sorting, painting, the animation's
// steps) on each preset and adapter, measured from what the headless host was shown and traced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "screen/pace.hpp"

namespace {

using screen::Adapter;
using screen::Pace;
using screen::TraceEvent;

constexpr double kStartTime = 43200;

struct Phases {
  double computing = -1;  // from the start until "Sorting" is shown
  double sorting = -1;    // from then until the switch to graphics
  double painting = -1;   // from the switch until the whole picture is shown
  double stepsPerSecond = -1;
};

// The picture the program paints, as the instant run first shows it (nothing is presented there
// between the mode switch and the last tile).
std::vector<uint8_t> PaintedPicture(Adapter adapter) {
  host::HeadlessHost host(kStartTime);
  host.KeyAt(1, " ");
  host.KeepFrames(false);
  std::vector<uint8_t> picture;
  host.onPresent = [&](const screen::Display& display, double) {
    if (display.mode != 0 && picture.empty())
      picture.assign(display.pixels.begin(), display.pixels.end());
  };
  screen::MachineConfig config;
  config.adapter = adapter;
  driver::RunHalvo(config, host);
  return picture;
}

bool Shows(const TraceEvent& event, std::string_view text) {
  return event.kind == TraceEvent::Kind::Text &&
         std::ranges::any_of(event.rows, [&](const std::string& row) {
           return row.find(text) != std::string::npos;
         });
}

// Runs the default program at `pace` until a key `seconds` after the start and measures it.
Phases Measure(Adapter adapter, Pace pace, double seconds) {
  const std::vector<uint8_t> painted = PaintedPicture(adapter);
  host::HeadlessHost host(kStartTime);
  host.KeyAt(seconds, " ");
  host.KeepFrames(false);
  double paintedAt = -1;
  bool showingPainted = false;
  int repaints = 0;  // two-colour modes: times the painted picture came back after a step
  host.onPresent = [&](const screen::Display& display, double at) {
    const bool same = display.mode != 0 && std::ranges::equal(display.pixels, painted);
    if (same && paintedAt < 0) paintedAt = at;
    if (same && !showingPainted && paintedAt >= 0 && at > paintedAt) ++repaints;
    showingPainted = same;
  };
  screen::MachineConfig config;
  config.adapter = adapter;
  config.pace = pace;
  driver::RunHalvo(config, host);

  Phases phases;
  const std::vector<TraceEvent>& traces = host.traces();
  const auto sorting =
      std::ranges::find_if(traces, [](const TraceEvent& event) { return Shows(event, "Sorting"); });
  if (sorting == traces.end()) return phases;
  phases.computing = sorting->seconds;
  // The picture's mode is the last one set before the return to text (the probe's come first).
  const auto graphics = std::find_if(traces.rbegin(), traces.rend(), [](const TraceEvent& event) {
    return event.kind == TraceEvent::Kind::Mode && event.ok && event.mode != 0;
  });
  if (graphics == traces.rend() || paintedAt < 0) return phases;
  phases.sorting = graphics->seconds - sorting->seconds;
  phases.painting = paintedAt - graphics->seconds;

  // A step's colour changes come together; the next step's are at least a tick later.
  constexpr double kApart = 0.01;
  const double animated = seconds - paintedAt;
  int steps = 0;
  double last = -1;
  for (const TraceEvent& event : traces) {
    const bool colours =
        event.kind == TraceEvent::Kind::Palette || event.kind == TraceEvent::Kind::ColourSet;
    if (!colours || event.seconds <= paintedAt || event.seconds >= seconds) continue;
    if (event.seconds - last > kApart) ++steps;
    last = event.seconds;
  }
  phases.stepsPerSecond = (steps > 0 ? steps : 2.0 * repaints) / animated;
  return phases;
}

struct Range {
  double low, high;
};

struct PaceCase {
  Pace pace;
  double seconds;  // when the key comes: some seconds into the animation
  Range computing, sorting;
};

// The ranges the model was designed for; a phase under a tick is seen within the next tick.
constexpr std::array<PaceCase, 4> kPaceCases{{
    {Pace::Xt, 40, {0.5, 1.1}, {0.7, 1.6}},
    {Pace::At, 20, {0.2, 0.45}, {0.15, 0.45}},
    {Pace::Pc386, 8, {0.04, 0.15}, {0.02, 0.15}},
    {Pace::Pc486, 6, {0, 0.06}, {0, 0.06}},
}};

// Painting ranges by preset (in kPaceCases' order) and adapter (in the adapters' order; mda has
// no graphics and so no painting).
constexpr std::array<std::array<Range, 7>, 4> kPainting{{
    {{{10, 30}, {3, 10}, {8, 20}, {6, 16}, {3, 9}, {0.4, 2}, {0.4, 2}}},
    {{{3, 8}, {1, 4}, {2, 17}, {1.5, 8}, {1, 4}, {0.15, 1}, {0.15, 1}}},
    {{{0.8, 2.5}, {0.3, 1.2}, {0.6, 2}, {0.4, 1.5}, {0.3, 1.2}, {0.03, 0.3}, {0.03, 0.3}}},
    {{{0.15, 0.6}, {0.05, 0.6}, {0.1, 0.5}, {0.08, 0.4}, {0.05, 0.6}, {0.002, 0.1}, {0.002, 0.1}}},
}};

// Steps a second by adapter as the instant run makes them (the rotation is bound to the clock's
// ticks there), and the two-colour modes' on their own PCs.
double InstantSteps(Adapter adapter) {
  static std::array<double, 8> measured{};
  double& steps = measured[static_cast<std::size_t>(adapter)];
  if (steps == 0) steps = Measure(adapter, Pace::Pc486, 6).stepsPerSecond;
  return steps;
}

class PacePhases : public ::testing::TestWithParam<Adapter> {};

TEST_P(PacePhases, LieInTheDesignRangesAndGrowOnEveryOlderMachine) {
  const Adapter adapter = GetParam();
  std::array<Phases, kPaceCases.size()> measured;
  for (std::size_t p = 0; p < kPaceCases.size(); ++p) {
    const PaceCase& pace = kPaceCases[p];
    SCOPED_TRACE(std::string(screen::NameOf(pace.pace)) + " with " +
                 std::string(screen::Info(adapter).name));
    const Phases phases = Measure(adapter, pace.pace, pace.seconds);
    measured[p] = phases;
    if (adapter == Adapter::Mda) {  // no graphics: the program gives up before computing
      EXPECT_LT(phases.computing, 0);
      continue;
    }
    EXPECT_GE(phases.computing, pace.computing.low);
    EXPECT_LE(phases.computing, pace.computing.high);
    EXPECT_GE(phases.sorting, pace.sorting.low);
    EXPECT_LE(phases.sorting, pace.sorting.high);
    const Range painting = kPainting[p][static_cast<std::size_t>(adapter)];
    EXPECT_GE(phases.painting, painting.low);
    EXPECT_LE(phases.painting, painting.high);
    EXPECT_GT(phases.stepsPerSecond, 0);
  }
  if (adapter == Adapter::Mda) return;
  for (std::size_t p = 1; p < kPaceCases.size(); ++p) {
    SCOPED_TRACE(std::string(screen::NameOf(kPaceCases[p].pace)) + " against the one before");
    EXPECT_LT(measured[p].computing, measured[p - 1].computing);
    EXPECT_LE(measured[p].sorting, measured[p - 1].sorting);
    EXPECT_LT(measured[p].painting, measured[p - 1].painting);
    EXPECT_GE(measured[p].stepsPerSecond, measured[p - 1].stepsPerSecond * 0.95);
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, PacePhases,
                         ::testing::Values(Adapter::Vga, Adapter::Mcga, Adapter::Ega,
                                           Adapter::Ega64, Adapter::Cga, Adapter::EgaMono,
                                           Adapter::Hercules, Adapter::Mda),
                         [](const auto& param) {
                           return std::string(screen::Info(param.param).name);
                         });

TEST(PacePhases, TheDesignRowsHoldTheirFigures) {
  struct Row {
    Pace pace;
    Adapter adapter;
    double seconds;
    Range steps;  // 0, 0: as the rotation runs at the instant pace, within a tenth
  };
  for (const Row& row :
       {Row{Pace::At, Adapter::Ega, 20, {0, 0}}, Row{Pace::Xt, Adapter::Cga, 40, {2.5, 3.5}},
        Row{Pace::Pc386, Adapter::Vga, 8, {0, 0}}, Row{Pace::Pc486, Adapter::Vga, 6, {0, 0}}}) {
    SCOPED_TRACE(std::string(screen::NameOf(row.pace)) + " with " +
                 std::string(screen::Info(row.adapter).name));
    const double steps = Measure(row.adapter, row.pace, row.seconds).stepsPerSecond;
    if (row.steps.high == 0) {
      EXPECT_NEAR(steps, InstantSteps(row.adapter), InstantSteps(row.adapter) * 0.1);
    } else {
      EXPECT_GE(steps, row.steps.low);
      EXPECT_LE(steps, row.steps.high);
    }
  }
}

// The two-colour modes redraw the whole picture at every step: on their own PCs that is slow
// enough to stay under 3 changes a second; a faster preset flashes faster.
TEST(PacePhases, TwoColourModesBlinkUnderThreeTimesASecondOnTheirOwnMachines) {
  for (Adapter adapter : {Adapter::Hercules, Adapter::EgaMono}) {
    SCOPED_TRACE(std::string(screen::Info(adapter).name));
    const double own =
        Measure(adapter, screen::PaceFor(Pace::Automatic, adapter), 20).stepsPerSecond;
    EXPECT_GE(own, 0.7);
    EXPECT_LE(own, 3.0);
    EXPECT_GT(Measure(adapter, Pace::Pc386, 8).stepsPerSecond, 3.0);
  }
}

TEST(Pace, AutoPicksThePcEachAdapterCameWith) {
  const std::array<std::pair<Adapter, Pace>, 8> expected{{{Adapter::Mda, Pace::Xt},
                                                          {Adapter::Hercules, Pace::Xt},
                                                          {Adapter::Cga, Pace::Xt},
                                                          {Adapter::Ega, Pace::At},
                                                          {Adapter::Ega64, Pace::At},
                                                          {Adapter::EgaMono, Pace::At},
                                                          {Adapter::Mcga, Pace::Pc386},
                                                          {Adapter::Vga, Pace::Pc386}}};
  for (const auto& [adapter, pace] : expected) {
    EXPECT_EQ(screen::PaceFor(Pace::Automatic, adapter), pace);
    EXPECT_EQ(screen::PaceFor(Pace::Pc486, adapter), Pace::Pc486);
  }
}

TEST(Pace, EveryNameReadsBackAsItsPace) {
  for (std::string_view name : screen::kPaceNames) {
    const auto pace = screen::PaceNamed(name);
    ASSERT_TRUE(pace.has_value()) << name;
    EXPECT_EQ(screen::NameOf(*pace), name);
  }
  EXPECT_FALSE(screen::PaceNamed("286").has_value());
}

// Every unit of work costs more on an older PC, and nothing on the instant one.
TEST(Pace, EveryCostFallsFromPresetToPreset) {
  for (std::size_t work = 0; work < screen::kWorkKinds; ++work) {
    EXPECT_EQ(screen::InfoOf(Pace::Instant).microseconds[work], 0);
    for (Pace older : {Pace::Xt, Pace::At, Pace::Pc386}) {
      const Pace newer = static_cast<Pace>(static_cast<int>(older) + 1);
      EXPECT_GT(screen::InfoOf(older).microseconds[work], screen::InfoOf(newer).microseconds[work])
          << screen::NameOf(older) << " work " << work;
    }
  }
}

}  // namespace

namespace {

// A stop from outside while the program paints ends the run there, with the stop's status and a
// trace that ends with it, not after the painting.
TEST(PacedRun, AStopDuringThePaintingEndsTheRunWithinATick) {
  host::HeadlessHost host(kStartTime);
  host.StopAfter(3.0, 130);
  screen::MachineConfig config;
  config.pace = Pace::Xt;  // vga on xt paints for about 19 seconds
  EXPECT_EQ(driver::RunHalvo(config, host).status, 130);
  EXPECT_GE(host.elapsed(), 3.0);
  EXPECT_LT(host.elapsed(), 3.0 + 1 / screen::kTicksPerSecond);
  ASSERT_FALSE(host.traces().empty());
  EXPECT_EQ(host.traces().back().kind, TraceEvent::Kind::Exit);
  EXPECT_EQ(host.traces().back().status, 130);
}

// A key pressed while the program computes waits in the keyboard buffer: the animation takes
// one step and ends.
TEST(PacedRun, AKeyPressedBeforeTheAnimationEndsItAfterOneStep) {
  host::HeadlessHost host(kStartTime);
  host.KeyAt(0.2, "x");
  screen::MachineConfig config;
  config.pace = Pace::At;
  config.adapter = Adapter::Ega;
  EXPECT_EQ(driver::RunHalvo(config, host).status, 0);
  const std::vector<TraceEvent>& traces = host.traces();
  const auto graphics = std::find_if(traces.rbegin(), traces.rend(), [](const TraceEvent& event) {
    return event.kind == TraceEvent::Kind::Mode && event.ok && event.mode != 0;
  });
  ASSERT_NE(graphics, traces.rend());
  // The first step's colours at the mode switch, then those of the one step of the animation.
  std::vector<double> steps;
  for (const TraceEvent& event : traces)
    if (event.kind == TraceEvent::Kind::Palette && event.seconds >= graphics->seconds &&
        (steps.empty() || event.seconds - steps.back() > 0.01))
      steps.push_back(event.seconds);
  ASSERT_EQ(steps.size(), 2U);
  EXPECT_GT(steps[1] - steps[0], 2.0) << "the step comes after the painting";
}

// The display is presented as the charged work passes each tick: at the first charge past it,
// so never two ticks apart while the program computes and paints (a large fill is one charge).
TEST(PacedRun, PresentsTheDisplayAtEveryTickOfItsWork) {
  host::HeadlessHost host(kStartTime);
  host.KeyAt(6, " ");
  host.KeepFrames(false);
  std::vector<double> presented;
  host.onPresent = [&](const screen::Display&, double at) { presented.push_back(at); };
  screen::MachineConfig config;
  config.pace = Pace::At;
  config.adapter = Adapter::Ega;
  driver::RunHalvo(config, host);
  ASSERT_GE(presented.size(), 5 * 18U);
  // ega on at computes, sorts and paints for about 5 seconds; the animation then waits in ticks.
  for (std::size_t k = 1; k < presented.size() && presented[k] < 4.5; ++k)
    EXPECT_LT(presented[k] - presented[k - 1], 2 / screen::kTicksPerSecond) << k;
}

}  // namespace
