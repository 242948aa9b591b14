// The interactive frontends Halvo can be shown in. Each runs the whole program and returns its
// exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "screen/host.hpp"
#include "screen/machine.hpp"

namespace host {

using TraceFunction = std::function<void(const screen::TraceEvent&)>;

// How the window fits the display into itself: sharp fills the largest 4:3 rectangle with
// pixels of even size; integer keeps to whole-number multiples with black bars round them.
enum class Scaling : uint8_t { Sharp, Integer };

// How the window frontend is set up.
struct WindowOptions {
  bool fullscreen = false;  // start in full screen (Alt+Enter still toggles)
  Scaling scaling = Scaling::Sharp;
  // The window's icon, iconSize x iconSize pixels of RGBA row by row; empty: the desktop's own.
  std::span<const uint8_t> icon;
  int iconSize = 0;
};

// Whether an X or Wayland display can be reached for a window (empty: yes; else why not).
std::string WindowUnavailableReason();
// Runs Halvo in a resizable window titled "Halvo".
int RunInWindow(const screen::MachineConfig& config, const WindowOptions& options,
                const TraceFunction& trace);

// Runs Halvo in the terminal on standard input and output, restoring it on every way out.
int RunInTerminal(const screen::MachineConfig& config, const TraceFunction& trace);

}  // namespace host
