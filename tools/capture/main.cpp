// The halvo-capture executable: renders one run of Halvo to PNG, GIF and a trace.
#include <iostream>
#include <string>
#include <vector>

#include "tools/capture/capture.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tools::RunCapture(args, std::cout, std::cerr);
}
