// Fallbacks while a frontend is not built into this binary: a clear refusal, never a silent end.
// The real frontends (host/window/, host/terminal/) provide strong definitions that replace these.
#include <iostream>

#include "host/frontends.hpp"

namespace host {

[[gnu::weak]] std::string WindowUnavailableReason() {
  return "the window frontend is not available in this build yet";
}

[[gnu::weak]] int RunInWindow(const screen::MachineConfig& config, const TraceFunction& trace) {
  (void)config;
  (void)trace;
  std::cerr << "halvo: the window frontend is not available in this build yet.\n";
  return 1;
}

[[gnu::weak]] int RunInTerminal(const screen::MachineConfig& config, const TraceFunction& trace) {
  (void)config;
  (void)trace;
  std::cerr << "halvo: the terminal frontend is not available in this build yet.\n";
  return 1;
}

}  // namespace host
