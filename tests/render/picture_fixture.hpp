// Paints the picture as the main sequence does, on a machine fitted with a chosen adapter: the
// profile for the picture's mode, the default surface, its colours and depth order from a fixed
// random seed, the mode switch, the colour list, the world window and every tile drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/profiles.hpp"
#include "driver/status.hpp"
#include "host/headless/headless.hpp"
#include "render/render.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"
#include "support/program_support.hpp"
#include "surface/surface.hpp"

namespace testing_support {

struct PictureSetup {
  const char* name;
  screen::Adapter adapter;
  int16_t probedMode;  // what the display probe would have found on that adapter
  int16_t mode;        // the picture's mode
};

inline constexpr double kPictureSeed = 4321.25;

// FNV-1a, 64 bits.
inline void HashBytes(uint64_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (std::size_t k = 0; k < size; ++k) {
    hash ^= bytes[k];
    hash *= 0x100000001b3ULL;
  }
}

// The shown page's attributes and every palette entry, with the screen's size.
inline uint64_t PictureHash() {
  const screen::VideoState& video = screen::TheMachine().video;
  uint64_t hash = 0xcbf29ce484222325ULL;
  HashBytes(hash, &video.mode, sizeof video.mode);
  HashBytes(hash, &video.width, sizeof video.width);
  HashBytes(hash, &video.height, sizeof video.height);
  const std::vector<uint8_t>& shown = video.pages.front();
  HashBytes(hash, shown.data(), shown.size());
  for (const int32_t value : video.palette) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    HashBytes(hash, bytes, sizeof bytes);
  }
  return hash;
}

// How many pixels of the shown page hold each attribute.
inline std::vector<int> AttributeCounts() {
  std::vector<int> counts(256, 0);
  for (const uint8_t pixel : screen::TheMachine().video.pages.front()) ++counts[pixel];
  return counts;
}

class PictureTest : public ::testing::Test {
 protected:
  void TearDown() override {
    state::tiles.Discard();
    state::tileOrder.Discard();
  }

  // A fresh machine with the adapter, the program's state reset and the mode's profile applied.
  void PowerOnWithProfile(const PictureSetup& setup) {
    screen::MachineConfig config;
    config.adapter = setup.adapter;
    screen::PowerOn(config, host_);
    state::ResetSharedState();
    render::ResetRotation();
    state::probedMode = setup.probedMode;
    driver::ApplyModeProfile(setup.mode);
  }

  // Everything up to the world window: machine, profile, surface, mode, colour list.
  void Prepare(const PictureSetup& setup, int16_t panels = 8, int16_t sections = 14) {
    PowerOnWithProfile(setup);
    testing_support::UseGrid(panels, sections);
    screen::SeedRandom(kPictureSeed);
    surface::ComputeTileGeometry(state::tiles, driver::ShowTileNumbers);
    surface::AssignTileColours(state::tiles);
    const auto last = static_cast<int16_t>(state::tileCount - 1);
    surface::SortTilesByDepth(0, last, driver::ShowTileNumbers);
    screen::SetScreenMode(state::profile.mode);
    render::PreparePalette();
    const float corner = state::thickness + 1.0F;
    screen::SetWorldWindow(-corner, -corner, corner, corner);
  }

  // The whole picture as the main sequence paints it.
  void Paint(const PictureSetup& setup) {
    Prepare(setup);
    render::DrawAllTiles(state::tiles, state::tileOrder);
  }

  host::HeadlessHost host_{36000};
};

}  // namespace testing_support
