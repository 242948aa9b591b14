// The interactive frontends Halvo can be shown in. Each runs the whole program and returns its
// exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/kit/cli/options.hpp"
#include "host/kit/result.hpp"
#include "screen/host.hpp"
#include "screen/machine.hpp"

namespace host {

using TraceFunction = std::function<void(const screen::TraceEvent&)>;

// Whether an X or Wayland display can be reached for a window; if not, why not.
Result<> WindowAvailable();
// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY) for a window.
bool DisplayNamed();
// Runs Halvo in a resizable window titled "Halvo".
int RunInWindow(const screen::MachineConfig& config, const WindowOptions& options,
                const TraceFunction& trace);

// How the terminal frontend is set up.
struct TerminalOptions {
  TerminalGraphics graphics = TerminalGraphics::Automatic;
  Scaling scaling = Scaling::Sharp;  // of a picture drawn in pixels
  std::string tracePath;             // the trace's file: refused when it is the terminal itself
  TerminalCells cells = TerminalCells::Halves;  // of a picture drawn in cells
};

// Runs Halvo in the terminal on standard input and output, restoring it on every way out.
int RunInTerminal(const screen::MachineConfig& config, const TerminalOptions& options,
                  const TraceFunction& trace);

}  // namespace host
