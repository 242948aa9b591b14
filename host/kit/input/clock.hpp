// The frontends' clocks: the host's time of day the machine's clock starts from, and the blink
// clock that alternates blinking text, the text cursor and blinking monochrome values.
#pragma once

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

}  // namespace host
