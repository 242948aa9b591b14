// The settings check: wrapping into range, the whole thickness, the picture's mode taken from the
// listed modes, the profile, the pace by mode and the seed from the clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/profiles.hpp"
#include "driver/settings.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace {

struct WrapCase {
  int16_t value, minimum, maximum, expected;
};

class WrapSettingCases : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapSettingCases, WrapsToTheOtherEndAndUpdatesInPlace) {
  const WrapCase c = GetParam();
  int16_t value = c.value;
  EXPECT_EQ(driver::WrapSetting(value, c.minimum, c.maximum), c.expected);
  EXPECT_EQ(value, c.expected);
}

// A value outside the range goes to the opposite end and the excess isn't carried over: -15 in 0
// to 345 gives 345, not 331. In the last two cases the minimum lies above the maximum: 1 exceeds 0
// and becomes the minimum 1, while 0 is below 1 and becomes the maximum 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapSettingCases,
    ::testing::Values(WrapCase{21, 6, 20, 6}, WrapCase{5, 6, 20, 20}, WrapCase{346, 0, 345, 0},
                      WrapCase{-15, 0, 345, 345}, WrapCase{6, 6, 20, 6}, WrapCase{20, 6, 20, 20},
                      WrapCase{13, 6, 20, 13},
                      // The upper test comes first: a value it sets to the minimum stays there.
                      WrapCase{1, 1, 0, 1}, WrapCase{0, 1, 0, 0}));

// Sets the mode and the mode list that the probe finds on a VGA adapter, so NormaliseSettings can
// run without a probe. These values go in after the reset, which would otherwise overwrite them.
class SettingsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    state::ResetSharedState();
    screen::PowerOn({}, host_);
    state::probedMode = 12;
    state::availableModes = "12789BCD";
    state::profile.mode = 12;
  }

  host::HeadlessHost host_{3600};
};

TEST_F(SettingsCheck, TheBuiltInSettingsComeOutUnchanged) {
  driver::NormaliseSettings();
  EXPECT_EQ(state::thickness, 3.0F);
  EXPECT_EQ(state::panels, 8);
  EXPECT_EQ(state::sections, 14);
  EXPECT_EQ(state::tiltDegrees, 60);
  EXPECT_EQ(state::rotationDegrees, 165);
  EXPECT_EQ(state::borderFlag, "YES");
  EXPECT_EQ(state::profile.mode, 12);
  // 0.05 has no exact binary form. This is the float nearest to it, widened to double; the double
  // 0.05 would not compare equal.
  EXPECT_EQ(static_cast<double>(state::frameDelay), 0.05000000074505806);
}

TEST_F(SettingsCheck, EachSettingWrapsWithinItsOwnRange) {
  state::panels = 21;
  state::sections = 5;
  state::tiltDegrees = 346;
  state::rotationDegrees = -15;
  driver::NormaliseSettings();
  EXPECT_EQ(state::panels, 6);
  EXPECT_EQ(state::sections, 20);
  EXPECT_EQ(state::tiltDegrees, 0);
  EXPECT_EQ(state::rotationDegrees, 345);
}

struct ThicknessCase {
  float given, expected;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test beside the one from SettingsCheck.
class Thickness : public SettingsCheck, public ::testing::WithParamInterface<ThicknessCase> {};

// The order matters: 9.9 is cut to 9 and stays, whereas wrapping first would find it above 9 and
// send it to 1. Likewise 0.5 becomes 0, which wraps to 9.
TEST_P(Thickness, IsRoundedDownThenWrappedIntoOneToNine) {
  state::thickness = GetParam().given;
  driver::NormaliseSettings();
  EXPECT_EQ(state::thickness, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Thickness,
                         ::testing::Values(ThicknessCase{9.9F, 9.0F}, ThicknessCase{0.5F, 9.0F},
                                           ThicknessCase{3.7F, 3.0F}, ThicknessCase{1.0F, 1.0F},
                                           ThicknessCase{-0.5F, 9.0F}, ThicknessCase{10.0F, 1.0F},
                                           ThicknessCase{9.0F, 9.0F},
                                           // Far outside an int16: held, then wrapped.
                                           ThicknessCase{1e9F, 1.0F}, ThicknessCase{-1e9F, 9.0F}));

struct ModeCase {
  std::string_view available;
  int16_t given, expected;
};

class PictureMode : public SettingsCheck, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PictureMode, IsTheGivenModeWhenListedElseTheLastListedOne) {
  state::availableModes = GetParam().available;
  state::probedMode = GetParam().given;
  // The -1 entries match no mode's profile, so a check that chose the mode but left its sizes
  // unset would show.
  state::profile = {GetParam().given, -1, -1};
  driver::NormaliseSettings();
  EXPECT_EQ(state::profile.mode, GetParam().expected);
  // The profile is that of the chosen mode.
  const state::ModeProfile chosen = state::profile;
  // ApplyModeProfile overwrites the shared profile, so the check's result is copied first. Both
  // calls see the same probedMode, on which some of the sizes depend.
  driver::ApplyModeProfile(GetParam().expected);
  EXPECT_EQ(chosen.mode, state::profile.mode);
  EXPECT_EQ(chosen.paletteSize, state::profile.paletteSize);
  EXPECT_EQ(chosen.colourCount, state::profile.colourCount);
}

// The fallback is the last mode listed, not the nearest: 12 is missing from "12BD", so D gives 13,
// and 11 is missing from "12789", which gives 9.
INSTANTIATE_TEST_SUITE_P(Cases, PictureMode,
                         ::testing::Values(ModeCase{"12789", 8, 8}, ModeCase{"12", 9, 2},
                                           ModeCase{"12789BCD", 12, 12}, ModeCase{"12789BCD", 1, 1},
                                           ModeCase{"12BD", 13, 13}, ModeCase{"A", 10, 10},
                                           ModeCase{"3", 3, 3}, ModeCase{"12BD", 12, 13},
                                           ModeCase{"12789BCD", 0, 13}, ModeCase{"12789", 11, 9}));

struct DelayCase {
  int16_t mode;
  float delay;
};

class FrameDelay : public SettingsCheck, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(FrameDelay, FollowsThePictureMode) {
  // Lists each of the ten modes tested, so none is replaced by the fallback and the delay belongs
  // to the mode given.
  state::availableModes = "123789ABCD";
  state::profile.mode = GetParam().mode;
  driver::NormaliseSettings();
  EXPECT_EQ(state::profile.mode, GetParam().mode);
  EXPECT_EQ(state::frameDelay, GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameDelay,
                         ::testing::Values(DelayCase{1, 0.3F}, DelayCase{2, 0}, DelayCase{3, 0},
                                           DelayCase{7, 0.05F}, DelayCase{8, 0.05F},
                                           DelayCase{9, 0.05F}, DelayCase{10, 0}, DelayCase{11, 0},
                                           DelayCase{12, 0.05F}, DelayCase{13, 0}));

TEST_F(SettingsCheck, TheSlowPaceIsTheSinglePrecisionThreeTenths) {
  state::availableModes = "12";
  state::profile.mode = 1;
  driver::NormaliseSettings();
  EXPECT_EQ(static_cast<double>(state::frameDelay), 0.30000001192092896);
}

// The first random fraction after the check, on a machine started at `timeOfDay`.
float FirstFractionAfterTheCheck(double timeOfDay) {
  host::HeadlessHost host(timeOfDay);
  screen::PowerOn({}, host);
  state::availableModes = "12789BCD";
  state::profile.mode = 12;
  driver::NormaliseSettings();
  return screen::RandomFraction();
}

TEST_F(SettingsCheck, SeedsTheRandomNumbersFromTheClock) {
  constexpr double kTimeOfDay = 12345.6;
  host::HeadlessHost host(kTimeOfDay);
  screen::PowerOn({}, host);
  // Seeding by hand from the same time of day gives the fraction that the settings check has to
  // reproduce.
  screen::SeedRandom(screen::ClockSeconds());
  const float seededFromClock = screen::RandomFraction();

  EXPECT_EQ(FirstFractionAfterTheCheck(kTimeOfDay), seededFromClock);
  // A start one minute later must give another fraction. Without this, the line above would also
  // pass if the seed had no effect on the numbers drawn.
  EXPECT_NE(FirstFractionAfterTheCheck(kTimeOfDay + 60), seededFromClock);
}

}  // namespace
