// The frontends' clocks: the time of day in the host's own time zone, never past the last
// hundredth of the day, and the blink clock's phases.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <optional>
#include <string>

#include "host/kit/input/clock.hpp"

namespace {

std::tm At(int hour, int minute, int second) {
  std::tm local{};
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

TEST(TimeOfDay, CountsSecondsSinceMidnightWithTheirFraction) {
  EXPECT_DOUBLE_EQ(host::SecondsSinceMidnight(At(0, 0, 0), 0), 0.0);
  EXPECT_DOUBLE_EQ(host::SecondsSinceMidnight(At(12, 34, 56), 250'000'000), 45296.25);
  EXPECT_DOUBLE_EQ(host::SecondsSinceMidnight(At(23, 59, 59), 980'000'000), 86399.98);
}

// The machine's clock counts hundredths up to midnight: the last hundredth of the day and a
// leap second stay within it.
TEST(TimeOfDay, NeverReachesMidnight) {
  EXPECT_DOUBLE_EQ(host::SecondsSinceMidnight(At(23, 59, 59), 999'999'999), host::kLatestTimeOfDay);
  EXPECT_DOUBLE_EQ(host::SecondsSinceMidnight(At(23, 59, 60), 500'000'000), host::kLatestTimeOfDay);
  EXPECT_LT(host::kLatestTimeOfDay, 86400.0);
}

// Sets TZ for as long as it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The seconds between two times of day, across midnight the short way.
double DayDistance(double a, double b) {
  const double apart = std::fabs(a - b);
  return std::min(apart, 86400.0 - apart);
}

// The local time, not the universal one: in a zone five hours ahead the time of day is five
// hours after the universal time of day.
TEST(TimeOfDay, IsTheLocalTime) {
  const TimeZone ahead("XST-5");
  const double universal = std::fmod(static_cast<double>(time(nullptr)), 86400.0);
  const double local = host::LocalTimeOfDay();
  EXPECT_GE(local, 0.0);
  EXPECT_LE(local, host::kLatestTimeOfDay);
  EXPECT_LT(DayDistance(local, std::fmod(universal + 5 * 3600.0, 86400.0)), 2.0) << local;
}

TEST(Blink, AlternatesAboutTwiceASecond) {
  EXPECT_TRUE(host::BlinkVisible(0.0));
  EXPECT_TRUE(host::BlinkVisible(0.24));
  EXPECT_FALSE(host::BlinkVisible(0.26));
  EXPECT_TRUE(host::BlinkVisible(0.51));
  EXPECT_DOUBLE_EQ(host::NextBlinkChange(0.1), 0.25);
  EXPECT_DOUBLE_EQ(host::NextBlinkChange(0.25), 0.5);
  EXPECT_DOUBLE_EQ(host::NextBlinkChange(1.9), 2.0);
}

}  // namespace
