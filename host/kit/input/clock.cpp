// The time of day from the host's wall clock, and the blink clock's phases.
#include "host/kit/input/clock.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {

// Turns broken-down local time into capped seconds of the day, and cuts running seconds into
// numbered half periods that both blink functions count alike.
double SecondsSinceMidnight(const std::tm& local, long nanoseconds) {
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(nanoseconds) * 1e-9;
  return std::min(seconds, kLatestTimeOfDay);
}

double LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return SecondsSinceMidnight(local, now.tv_nsec);
}

bool BlinkVisible(double seconds) {
  // Even-numbered half periods are visible: 0.3 falls in number 1, hidden, and 0.5 starts number
  // 2, visible again.
  return static_cast<int64_t>(std::floor(seconds / kBlinkHalfPeriod)) % 2 == 0;
}

double NextBlinkChange(double seconds) {
  // On a boundary the result is the following one, not the input itself: 0.25 gives 0.5.
  return (std::floor(seconds / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
}

}  // namespace host
