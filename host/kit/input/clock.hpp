// The frontends' clocks: the host's time of day the machine's clock starts from, the run's
// clock every frontend keeps time by, and the blink clock that alternates blinking text, the
// text cursor and blinking monochrome values.
#pragma once

#include <chrono>
#include <ctime>

namespace host {

// The last time of day a frontend hands the machine: a hundredth short of midnight, the
// machine's clock counting hundredths.
inline constexpr double kLatestTimeOfDay = 86399.99;

// Seconds since midnight of `local` with `nanoseconds` as the fraction, never past
// kLatestTimeOfDay (a leap second's 23:59:60 stays within the day).
double SecondsSinceMidnight(const std::tm& local, long nanoseconds);
// Seconds since local midnight now, from the wall clock, with the fraction of the current second.
double LocalTimeOfDay();

// Blinking things alternate every kBlinkHalfPeriod seconds (about 2 Hz).
inline constexpr double kBlinkHalfPeriod = 0.25;
// Whether blinking things are in their visible phase `seconds` after the frontend started.
bool BlinkVisible(double seconds);
// The time after `seconds` at which the blink phase changes next.
double NextBlinkChange(double seconds);

// A frontend's clock for one run: the machine's time of day is the wall clock's at the start,
// counted on by the steady clock (so that setting the wall clock meanwhile changes nothing).
class RunClock {
 public:
  RunClock() : startOfDay_(LocalTimeOfDay()), start_(std::chrono::steady_clock::now()) {}

  // Seconds since the run started.
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  // The machine's time of day now, and `elapsed` seconds after the start.
  double Now() const { return At(Elapsed()); }
  double At(double elapsed) const { return startOfDay_ + elapsed; }
  // Whether blinking things show now; the time of day after `now` at which that changes.
  bool BlinkShows() const { return BlinkVisible(Elapsed()); }
  double NextBlinkAfter(double now) const { return At(NextBlinkChange(now - startOfDay_)); }

 private:
  double startOfDay_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
