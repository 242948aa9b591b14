// The halvo-capture executable: renders one run of Halvo to PNG, GIF and a trace.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "host/kit/files/descriptors.hpp"
#include "host/kit/input/signals.hpp"
#include "tools/capture/capture.hpp"
#include "tools/capture/options.hpp"

namespace {

// A run that writes no file shows nothing to anyone: say what it needs instead of running it.
bool AsksForNoOutput(const std::vector<std::string>& args) {
  tools::CaptureOptions options;
  return !tools::ParseCaptureArguments(args, options) && !options.help && !options.version &&
         options.pngPath.empty() && options.gifPath.empty() && options.tracePath.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: none may take the number of a closed standard descriptor,
  // where messages would go into it.
  if (!host::OpenClosedStandardDescriptors()) return 1;
  // An interrupted capture leaves none of its files half-written: the temporaries go, then the
  // signal takes its usual course.
  host::RemoveUnfinishedFilesOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AsksForNoOutput(args)) {
    std::cerr << "halvo-capture: nothing to write; give --png FILE, --gif FILE or --trace FILE "
                 "(e.g. halvo-capture --png halvo.png); see halvo-capture --help\n";
    return 2;
  }
  return tools::RunCapture(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
