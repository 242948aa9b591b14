// The rotation step: where the offset starts and how it steps, which attributes each mode
// recolours, the blinking of two-colour pictures and mode 1's colour sets; and the frame wait.
#include <cmath>
#include <functional>

#include "picture_fixture.hpp"

namespace {

using screen::Adapter;
using screen::TraceEvent;
using testing_support::PictureSetup;

const std::array<int32_t, 256>& Palette() { return screen::TheMachine().video.palette; }

class PaletteRotation : public testing_support::PictureTest {
 protected:
  // Mode 12 on a VGA with `tiles` tiles, the list built, and the random generator seeded so that
  // the set-up step draws a fraction for which `wanted` holds.
  void StartMode12(const std::function<bool(float)>& wanted, int16_t mode = 12,
                   int16_t tiles = 112) {
    screen::PowerOn({}, host_);
    state::ResetSharedState();
    render::ResetRotation();
    state::probedMode = 12;
    driver::ApplyModeProfile(mode);
    state::tileCount = tiles;
    screen::SetScreenMode(mode);
    for (double seed = 0;; seed += 1) {
      screen::SeedRandom(seed);
      if (!wanted(screen::RandomFraction())) continue;
      screen::SeedRandom(seed);
      break;
    }
    render::PreparePalette();
  }
  // Attribute `attribute` shows list entry `entry`.
  static void ExpectEntry(int attribute, int entry) {
    EXPECT_EQ(Palette()[static_cast<std::size_t>(attribute)],
              state::rotationPalette[static_cast<std::size_t>(entry)])
        << "attribute " << attribute << " should show entry " << entry;
  }
};

bool StartsAtQuarter(float r) { return r >= 0.25F && r < 0.25F + 1.0F / 216; }
bool StartsAtThreeQuarters(float r) { return r >= 0.75F && r < 0.75F + 1.0F / 216; }

TEST_F(PaletteRotation, ARandomStartOfAQuarterGivesOffset54ThenEachStepOneLess) {
  StartMode12(StartsAtQuarter);
  EXPECT_EQ(render::RotationOffset(), 54);
  for (int attribute = 14; attribute >= 1; --attribute)
    ExpectEntry(attribute, 54 - (14 - attribute));
  render::RotatePalette(1);
  EXPECT_EQ(render::RotationOffset(), 53);
  ExpectEntry(14, 53);
  ExpectEntry(1, 40);
  // On to offset 5: attributes 14..9 show entries 5..0, then the list wraps to lastEntry 111.
  for (int step = 0; step < 48; ++step) render::RotatePalette(1);
  EXPECT_EQ(render::RotationOffset(), 5);
  for (int attribute = 14; attribute >= 9; --attribute) ExpectEntry(attribute, attribute - 9);
  ExpectEntry(8, 111);
  ExpectEntry(1, 104);
  // Offset 0 steps on to lastEntry; the cycle is 112 steps long.
  for (int step = 0; step < 5; ++step) render::RotatePalette(1);
  EXPECT_EQ(render::RotationOffset(), 0);
  render::RotatePalette(1);
  EXPECT_EQ(render::RotationOffset(), 111);
  const std::array<int32_t, 256> atLastEntry = Palette();
  for (int step = 0; step < 112; ++step) render::RotatePalette(1);
  EXPECT_EQ(Palette(), atLastEntry);
}

TEST_F(PaletteRotation, AStartBeyondTheLastEntryBecomesTheLastEntry) {
  StartMode12(StartsAtThreeQuarters);  // 0.75 x 216 = 162
  EXPECT_EQ(render::RotationOffset(), 111);
  ExpectEntry(14, 111);
  ExpectEntry(1, 98);
}

TEST_F(PaletteRotation, CodeZeroRestartsAtTheListStart) {
  StartMode12(StartsAtQuarter);
  render::RotatePalette(0);
  EXPECT_EQ(render::RotationOffset(), 0);
  ExpectEntry(14, 0);
  ExpectEntry(13, 111);
  ExpectEntry(1, 99);
}

TEST_F(PaletteRotation, FewerTilesThanColoursUseOnlyTheirShareOfTheList) {
  const std::array<int32_t, 256> defaults = screen::DefaultPalette(13, Adapter::Vga);
  StartMode12(StartsAtThreeQuarters, 13, 50);  // lastEntry 49: a start at 162 becomes 49
  EXPECT_EQ(render::RotationOffset(), 49);
  for (int step = 0; step < 120; ++step) {
    render::RotatePalette(1);
    for (int attribute = 1; attribute <= 49; ++attribute) {
      const int entry = ((render::RotationOffset() - (49 - attribute)) % 50 + 50) % 50;
      ASSERT_EQ(Palette()[static_cast<std::size_t>(attribute)],
                state::rotationPalette[static_cast<std::size_t>(entry)]);
    }
  }
  EXPECT_EQ(Palette()[0], defaults[0]);
  for (std::size_t attribute = 50; attribute < 256; ++attribute)
    EXPECT_EQ(Palette()[attribute], defaults[attribute]);
}

// What one animation step does in each kind of picture.
struct StepCase {
  PictureSetup setup;
  std::vector<int> recoloured;  // attributes given new colours, in the order they are set
  bool blinks;                  // every tile redrawn in the blink phase
  bool alternatesColourSet;
};

std::vector<int> Down(int from) {
  std::vector<int> attributes;
  for (int a = from; a >= 1; --a) attributes.push_back(a);
  return attributes;
}

class AnimationStep : public testing_support::PictureTest,
                      public ::testing::WithParamInterface<StepCase> {};

TEST_P(AnimationStep, DoesWhatTheModeCallsFor) {
  const StepCase& c = GetParam();
  Paint(c.setup);
  const std::vector<uint8_t> painted = screen::TheMachine().video.pages.front();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(testing::Message() << "step " << pass + 1);
    const std::size_t first = host_.traces().size();
    render::RotatePalette(1);
    std::vector<int> recoloured;
    std::vector<int> sets;
    for (std::size_t k = first; k < host_.traces().size(); ++k) {
      const TraceEvent& event = host_.traces()[k];
      if (event.kind == TraceEvent::Kind::Palette) recoloured.push_back(event.attribute);
      if (event.kind == TraceEvent::Kind::ColourSet) sets.push_back(event.set);
    }
    EXPECT_EQ(recoloured, c.recoloured);
    EXPECT_EQ(sets, c.alternatesColourSet ? std::vector<int>{pass} : std::vector<int>{});
    const std::vector<uint8_t>& shown = screen::TheMachine().video.pages.front();
    if (c.blinks) {
      // The first step draws every outline in 0, which clears the wire frame; the next draws
      // it in 1 again.
      for (int k = 0; k < state::tileCount; ++k) EXPECT_EQ(state::tiles[k].colour, pass);
      if (pass == 0) {
        EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint8_t p) { return p == 0; }));
      } else {
        EXPECT_TRUE(shown == painted);
      }
    } else {
      EXPECT_TRUE(shown == painted);  // nothing is redrawn
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnimationStep,
    ::testing::Values(StepCase{{"mode1_with_palette", Adapter::Ega, 9, 1}, {2, 1}, false, false},
                      StepCase{{"mode1_cga", Adapter::Cga, 1, 1}, {}, false, true},
                      StepCase{{"mode1_mcga", Adapter::Mcga, 13, 1}, {}, false, true},
                      StepCase{{"mode2_with_palette", Adapter::Vga, 12, 2}, {1}, true, false},
                      StepCase{{"mode2_cga", Adapter::Cga, 1, 2}, {}, true, false},
                      StepCase{{"mode3", Adapter::Hercules, 3, 3}, {}, true, false},
                      StepCase{{"mode10", Adapter::EgaMono, 10, 10}, {}, true, false},
                      StepCase{{"mode7", Adapter::Vga, 12, 7}, Down(14), false, false},
                      StepCase{{"mode8", Adapter::Ega64, 8, 8}, Down(14), false, false},
                      StepCase{{"mode12", Adapter::Vga, 12, 12}, Down(14), false, false},
                      StepCase{{"mode9", Adapter::Ega, 9, 9}, Down(14), false, false},
                      StepCase{{"mode9_four_colours", Adapter::Ega64, 8, 9}, {2, 1}, false, false},
                      StepCase{{"mode11", Adapter::Mcga, 13, 11}, {1}, true, false},
                      StepCase{{"mode13", Adapter::Mcga, 13, 13}, Down(111), false, false}),
    [](const auto& param) { return std::string(param.param.setup.name); });

// --- The frame wait ---------------------------------------------------------------------------

int64_t TickOf(double timeOfDay) {
  return static_cast<int64_t>(std::floor(timeOfDay * screen::kTicksPerSecond));
}

TEST(WaitDelay, ZeroWaitsForTheNextReadingThatIsGreater) {
  host::HeadlessHost host(1000.0);
  screen::PowerOn({}, host);
  const int64_t startTick = TickOf(host.Now());
  render::WaitDelay(0);
  EXPECT_EQ(TickOf(host.Now()), startTick + 1);  // not on the unchanged reading, nor later
}

TEST(WaitDelay, ReturnsOnceMoreThanTheDelayHasPassed) {
  host::HeadlessHost host(1000.0);
  screen::PowerOn({}, host);
  const float start = screen::ClockSeconds();
  render::WaitDelay(0.5F);
  const float end = screen::ClockSeconds();
  EXPECT_GT(static_cast<double>(end) - start, 0.5);
  // The readings of this test and the wait's own start each may take a tick of their own.
  EXPECT_LT(host.elapsed(), 0.5 + 4 / screen::kTicksPerSecond);
}

TEST(WaitDelay, ANegativeDelayReturnsAtTheFirstTest) {
  host::HeadlessHost host(1000.0);
  screen::PowerOn({}, host);
  const int64_t startTick = TickOf(host.Now());
  render::WaitDelay(-1.0F);
  EXPECT_LE(TickOf(host.Now()), startTick + 1);
}

TEST(WaitDelay, ReturnsAtMidnightWithoutWaitingTheRest) {
  host::HeadlessHost host(86399.7);  // the day's last tick begins at about 86399.84
  screen::PowerOn({}, host);
  render::WaitDelay(5.0F);
  EXPECT_LT(host.elapsed(), 0.3);  // a few ticks, not the five seconds
  EXPECT_LT(screen::ClockSeconds(), 1.0F);
}

}  // namespace
