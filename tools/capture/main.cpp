// The halvo-capture executable: renders one run of Halvo to PNG, GIF and a trace.
#include <iostream>
#include <string>
#include <vector>

#include "host/output_file.hpp"
#include "tools/capture/capture.hpp"

int main(int argc, char** argv) {
  // An interrupted capture leaves none of its files half-written: the temporaries go, then the
  // signal takes its usual course.
  host::RemoveUnfinishedFilesOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tools::RunCapture(args, std::cout, std::cerr);
}
