// halvo-capture: one run of Halvo on the headless host, rendered to PNG, GIF and a trace.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tools {

// Runs halvo-capture with `args` (without the program name): checks them, runs the program once
// and writes the outputs asked for. Returns the program's exit status, or 2 for a bad command
// line or an output that cannot be written (after one line on `err` saying why).
int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The clock a run's progress is timed by (the real one, unless a test gives its own).
using RealClock = std::function<std::chrono::steady_clock::time_point()>;
// The same, with the run's progress shown on `err` when `progressOnTerminal` (standard error is
// a terminal) and the run lasts over a second by `clock`; a run that would write more than 1 GB
// says so first either way.
int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progressOnTerminal, const RealClock& clock = std::chrono::steady_clock::now);

}  // namespace tools
