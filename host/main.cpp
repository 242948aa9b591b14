// The halvo executable: checks the machine settings, picks a frontend and runs the program.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "host/frontends.hpp"
#include "host/settings.hpp"
#include "host/trace.hpp"

namespace {

constexpr std::string_view kUsage = R"(Usage: halvo [--help | --version]

Halvo builds a ring surface of tiles, paints it back to front in the best graphics
mode the emulated display adapter accepts, and animates it by rotating the palette.
A key, a mouse move into another 8x8 cell or a mouse click ends it.

Halvo takes no arguments. The emulated machine is set by environment variables:
  HALVO_ADAPTER    vga (default), mcga, ega, ega64, cga, egamono, hercules, mda
  HALVO_TEXT_ROWS  text rows of the start-up screen: 25 (default), 43 (ega, egamono, vga), 50 (vga)
  HALVO_MOUSE      on (default) or off: whether a mouse driver answers
  HALVO_MEMORY     bytes of array storage, a positive whole number (default 393216)
  HALVO_FRONTEND   window or terminal (default: a window when a display is reachable,
                   else the terminal when standard output is one)
  HALVO_TRACE      a file to write the run's trace to (JSON Lines)

Example: HALVO_ADAPTER=ega halvo
To render a run to PNG, GIF or a trace without a display, use halvo-capture.
)";

int Show(const host::Settings& settings, const host::TraceFunction& trace) {
  std::string reason;
  host::Frontend frontend = settings.frontend;
  if (frontend == host::Frontend::Automatic) {
    reason = host::WindowUnavailableReason();
    if (reason.empty()) {
      frontend = host::Frontend::Window;
    } else if (isatty(STDOUT_FILENO) != 0 && isatty(STDIN_FILENO) != 0) {
      frontend = host::Frontend::Terminal;
    } else {
      std::cerr << "halvo: no display to show the picture on (" << reason << ").\n"
                << "Set DISPLAY to an X display, run halvo in a terminal, or render the run to "
                   "files with halvo-capture --png FILE.\n";
      return 1;
    }
  }
  if (frontend == host::Frontend::Window) {
    if (reason = host::WindowUnavailableReason(); !reason.empty()) {
      std::cerr << "halvo: cannot open a window: " << reason
                << ".\nSet DISPLAY to a reachable X display, or use HALVO_FRONTEND=terminal.\n";
      return 1;
    }
    return host::RunInWindow(settings.machine, settings.window, trace);
  }
  if (isatty(STDOUT_FILENO) == 0 || isatty(STDIN_FILENO) == 0) {
    std::cerr << "halvo: HALVO_FRONTEND=terminal needs a terminal on standard input and output; "
                 "run halvo in a terminal, or leave HALVO_FRONTEND unset to use a window.\n";
    return 1;
  }
  return host::RunInTerminal(settings.machine, trace);
}

// Runs the program with the trace of HALVO_TRACE, which appears only whole, after the run. The
// file is checked first and opened by the run's first event, so a run that never starts leaves
// it as it was.
int Run(const host::Settings& settings) {
  if (settings.tracePath.empty()) return Show(settings, {});
  host::TraceWriter writer(settings.tracePath);
  std::string error;
  if (!writer.Check(error)) {
    std::cerr << "halvo: HALVO_TRACE: " << error << "\n";
    return 2;
  }
  const int status = Show(settings, [&](const screen::TraceEvent& event) { writer.Write(event); });
  if (!writer.Close(error)) std::cerr << "halvo: HALVO_TRACE: " << error << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends halvo removes the trace's temporary first (the frontends add their own
  // handlers for the signals they handle themselves).
  host::RemoveUnfinishedFilesOnSignals();
  if (argc > 2) {
    std::cerr << "halvo: too many arguments. Halvo takes none (only --help or --version); its "
                 "settings are environment variables, see halvo --help.\n";
    return 2;
  }
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "halvo " << HALVO_VERSION << "\n";
      return 0;
    }
    std::cerr << "halvo: unknown argument '" << argument
              << "'. Halvo takes no arguments (only --help and --version); its settings are "
                 "environment variables, see halvo --help.\n";
    return 2;
  }
  host::Settings settings;
  if (auto error = host::ReadSettings([](const char* name) { return std::getenv(name); }, settings)) {
    std::cerr << "halvo: " << *error << "\n";
    return 2;
  }
  return Run(settings);
}
