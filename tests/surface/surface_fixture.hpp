// A powered-on machine with the shared tile storage sized for a chosen grid, and the progress
// report the tests hand the geometry and the sort: it records every pair and passes it on to the
// status line, as the main sequence's report would show it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "driver/status.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "state/state.hpp"
#include "support/program_support.hpp"
#include "surface/surface.hpp"

namespace testing_support {

inline std::vector<std::pair<int16_t, int16_t>> reported;

inline void RecordProgress(int16_t first, int16_t second) {
  reported.emplace_back(first, second);
  driver::ShowTileNumbers(first, second);
}

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::PowerOn({}, host_);
    state::ResetSharedState();
    reported.clear();
  }
  void TearDown() override {
    state::tiles.Discard();
    state::tileOrder.Discard();
  }

  static void UseGrid(int16_t panels, int16_t sections) {
    testing_support::UseGrid(panels, sections);
  }

  // Tile storage holding one tile per key, with those depths.
  void UseDepths(const std::vector<float>& depths) {
    UseGrid(1, static_cast<int16_t>(depths.size()));
    for (std::size_t k = 0; k < depths.size(); ++k)
      state::tiles[static_cast<int32_t>(k)].depth = depths[k];
  }

  // Row `row` (1-based) of the text screen, columns `from`..`to` (1-based, inclusive).
  static std::string TextAt(int row, int from, int to) {
    const std::vector<std::string> rows = screen::TextRows();
    return rows.at(static_cast<std::size_t>(row - 1))
        .substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }

  host::HeadlessHost host_{0};
};

}  // namespace testing_support
