// The program's entry: the main sequence from the first mouse sample to the return to text mode.
#pragma once

#include "driver/status.hpp"
#include "screen/host.hpp"
#include "screen/machine.hpp"
#include "surface/surface.hpp"

namespace driver {

// The progress report the main sequence hands the geometry and the sort: the status line's tile
// numbers, unless a test listens in (and passes them on).
inline surface::ProgressReport surfaceProgress = ShowTileNumbers;

// The main sequence; ends through EndProgram.
void MainSequence();

// Resets all program state, then runs the main sequence on a machine of `config` over `host`.
screen::RunResult RunHalvo(const screen::MachineConfig& config, screen::Host& host);

}  // namespace driver
