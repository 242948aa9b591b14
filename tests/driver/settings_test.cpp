// The settings check: wrapping into range, the whole thickness, the picture's mode taken from the
// listed modes, the profile, the pace by mode and the seed from the clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/profiles.hpp"
#include "driver/settings.hpp"
#include "driver/state.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"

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

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapSettingCases,
    ::testing::Values(WrapCase{21, 6, 20, 6}, WrapCase{5, 6, 20, 20}, WrapCase{346, 0, 345, 0},
                      WrapCase{-15, 0, 345, 345}, WrapCase{6, 6, 20, 6}, WrapCase{20, 6, 20, 20},
                      WrapCase{13, 6, 20, 13},
                      // The upper test comes first: a value it sets to the minimum stays there.
                      WrapCase{1, 1, 0, 1}, WrapCase{0, 1, 0, 0}));

class SettingsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    driver::ResetSharedState();
    screen::PowerOn({}, host_);
    driver::probedMode = 12;
    driver::availableModes = "12789BCD";
    driver::profile.mode = 12;
  }

  host::HeadlessHost host_{3600};
};

TEST_F(SettingsCheck, TheBuiltInSettingsComeOutUnchanged) {
  driver::NormaliseSettings();
  EXPECT_EQ(driver::thickness, 3.0F);
  EXPECT_EQ(driver::panels, 8);
  EXPECT_EQ(driver::sections, 14);
  EXPECT_EQ(driver::tiltDegrees, 60);
  EXPECT_EQ(driver::rotationDegrees, 165);
  EXPECT_EQ(driver::borderFlag, "YES");
  EXPECT_EQ(driver::profile.mode, 12);
  EXPECT_EQ(static_cast<double>(driver::frameDelay), 0.05000000074505806);
}

TEST_F(SettingsCheck, EachSettingWrapsWithinItsOwnRange) {
  driver::panels = 21;
  driver::sections = 5;
  driver::tiltDegrees = 346;
  driver::rotationDegrees = -15;
  driver::NormaliseSettings();
  EXPECT_EQ(driver::panels, 6);
  EXPECT_EQ(driver::sections, 20);
  EXPECT_EQ(driver::tiltDegrees, 0);
  EXPECT_EQ(driver::rotationDegrees, 345);
}

struct ThicknessCase {
  float given, expected;
};

class Thickness : public SettingsCheck, public ::testing::WithParamInterface<ThicknessCase> {};

TEST_P(Thickness, IsRoundedDownThenWrappedIntoOneToNine) {
  driver::thickness = GetParam().given;
  driver::NormaliseSettings();
  EXPECT_EQ(driver::thickness, GetParam().expected);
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
  driver::availableModes = GetParam().available;
  driver::probedMode = GetParam().given;
  driver::profile = {GetParam().given, -1, -1};
  driver::NormaliseSettings();
  EXPECT_EQ(driver::profile.mode, GetParam().expected);
  // The profile is that of the chosen mode.
  const driver::ModeProfile chosen = driver::profile;
  driver::ApplyModeProfile(GetParam().expected);
  EXPECT_EQ(chosen.mode, driver::profile.mode);
  EXPECT_EQ(chosen.paletteSize, driver::profile.paletteSize);
  EXPECT_EQ(chosen.colourCount, driver::profile.colourCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureMode,
    ::testing::Values(ModeCase{"12789", 8, 8}, ModeCase{"12", 9, 2}, ModeCase{"12789BCD", 12, 12},
                      ModeCase{"12789BCD", 1, 1}, ModeCase{"12BD", 13, 13}, ModeCase{"A", 10, 10},
                      ModeCase{"3", 3, 3}, ModeCase{"12BD", 12, 13}, ModeCase{"12789BCD", 0, 13},
                      ModeCase{"12789", 11, 9}));

struct DelayCase {
  int16_t mode;
  float delay;
};

class FrameDelay : public SettingsCheck, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(FrameDelay, FollowsThePictureMode) {
  driver::availableModes = "123789ABCD";
  driver::profile.mode = GetParam().mode;
  driver::NormaliseSettings();
  EXPECT_EQ(driver::profile.mode, GetParam().mode);
  EXPECT_EQ(driver::frameDelay, GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameDelay,
                         ::testing::Values(DelayCase{1, 0.3F}, DelayCase{2, 0}, DelayCase{3, 0},
                                           DelayCase{7, 0.05F}, DelayCase{8, 0.05F},
                                           DelayCase{9, 0.05F}, DelayCase{10, 0},
                                           DelayCase{11, 0}, DelayCase{12, 0.05F},
                                           DelayCase{13, 0}));

TEST_F(SettingsCheck, TheSlowPaceIsTheSinglePrecisionThreeTenths) {
  driver::availableModes = "12";
  driver::profile.mode = 1;
  driver::NormaliseSettings();
  EXPECT_EQ(static_cast<double>(driver::frameDelay), 0.30000001192092896);
}

// The first random fraction after the check, on a machine started at `timeOfDay`.
float FirstFractionAfterTheCheck(double timeOfDay) {
  host::HeadlessHost host(timeOfDay);
  screen::PowerOn({}, host);
  driver::availableModes = "12789BCD";
  driver::profile.mode = 12;
  driver::NormaliseSettings();
  return screen::RandomFraction();
}

TEST_F(SettingsCheck, SeedsTheRandomNumbersFromTheClock) {
  constexpr double kTimeOfDay = 12345.6;
  host::HeadlessHost host(kTimeOfDay);
  screen::PowerOn({}, host);
  screen::SeedRandom(screen::ClockSeconds());
  const float seededFromClock = screen::RandomFraction();

  EXPECT_EQ(FirstFractionAfterTheCheck(kTimeOfDay), seededFromClock);
  EXPECT_NE(FirstFractionAfterTheCheck(kTimeOfDay + 60), seededFromClock);
}

}  // namespace
