// The program's entry: the main sequence from the first mouse sample to the return to text mode.
#pragma once

#include "screen/host.hpp"
#include "screen/machine.hpp"

namespace driver {

// The main sequence; ends through EndProgram.
void MainSequence();

// Resets all program state, then runs the main sequence on a machine of `config` over `host`.
screen::RunResult RunHalvo(const screen::MachineConfig& config, screen::Host& host);

}  // namespace driver
