// The halvo-capture executable: renders one run of Halvo to PNG, GIF and a trace.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "host/trace.hpp"
#include "tools/capture/capture.hpp"

namespace {

// An interrupted capture leaves none of its files half-written: the temporaries go, then the
// signal takes its usual course.
void OnSignal(int signal) {
  host::RemoveUnfinishedFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) std::signal(signal, OnSignal);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tools::RunCapture(args, std::cout, std::cerr);
}
