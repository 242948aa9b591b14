// The picture's costs: the surface (geometry, colours, depth sort) at the default and the largest
// grid, painting every tile in modes 12 and 13, the whole default picture in mode 12, and one
// palette step in mode 13.
#include <benchmark/benchmark.h>

#include "driver/profiles.hpp"
#include "driver/status.hpp"
#include "host/headless/headless.hpp"
#include "render/render.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"
#include "surface/surface.hpp"

namespace {

// The headless host without its records: a long benchmark would otherwise spend its time
// keeping every palette change it traces.
class QuietHost : public host::HeadlessHost {
 public:
  QuietHost() : HeadlessHost(36000) { KeepFrames(false); }
  void Trace(const screen::TraceEvent& event) override { (void)event; }
};

// A machine with the profile for `mode` and tile storage for panels x sections tiles.
void SetUp(QuietHost& host, int16_t mode, int16_t panels, int16_t sections) {
  screen::PowerOn({}, host);
  state::ResetSharedState();
  render::ResetRotation();
  state::probedMode = 12;
  driver::ApplyModeProfile(mode);
  state::panels = panels;
  state::sections = sections;
  state::tileCount = static_cast<int16_t>(panels * sections);
  state::tiles.Dimension(state::tileCount - 1, "tiles");
  state::tileOrder.Dimension(state::tileCount - 1, "tileOrder");
  screen::SeedRandom(1234.5);
}

void ComputeSurface() {
  for (int16_t k = 0; k < state::tileCount; ++k) state::tileOrder[k] = k;
  surface::ComputeTileGeometry(state::tiles, driver::ShowTileNumbers);
  surface::AssignTileColours(state::tiles);
  surface::SortTilesByDepth(0, static_cast<int16_t>(state::tileCount - 1), driver::ShowTileNumbers);
}

void EnterPicture() {
  screen::SetScreenMode(state::profile.mode);
  render::PreparePalette();
  const float corner = state::thickness + 1.0F;
  screen::SetWorldWindow(-corner, -corner, corner, corner);
}

void BM_Surface(benchmark::State& run) {
  QuietHost host;
  const auto panels = static_cast<int16_t>(run.range(0));
  const auto sections = static_cast<int16_t>(run.range(1));
  SetUp(host, 12, panels, sections);
  for (auto _ : run) {
    ComputeSurface();
    benchmark::DoNotOptimize(state::tileOrder.Data());
  }
  run.SetLabel(std::to_string(state::tileCount) + " tiles");
}
BENCHMARK(BM_Surface)->Args({8, 14})->Args({20, 20})->Unit(benchmark::kMicrosecond);

void BM_DrawAllTiles(benchmark::State& run) {
  QuietHost host;
  SetUp(host, static_cast<int16_t>(run.range(0)), 8, 14);
  ComputeSurface();
  EnterPicture();
  for (auto _ : run) {
    run.PauseTiming();
    auto& shown = screen::TheMachine().video.pages.front();
    std::fill(shown.begin(), shown.end(), uint8_t{0});
    run.ResumeTiming();
    render::DrawAllTiles(state::tiles, state::tileOrder);
  }
}
BENCHMARK(BM_DrawAllTiles)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

// Geometry to the last tile drawn, mode 12, the default surface (the mode switch included).
void BM_WholePictureMode12(benchmark::State& run) {
  QuietHost host;
  SetUp(host, 12, 8, 14);
  for (auto _ : run) {
    ComputeSurface();
    EnterPicture();
    render::DrawAllTiles(state::tiles, state::tileOrder);
    screen::SetScreenMode(0);
  }
}
BENCHMARK(BM_WholePictureMode12)->Unit(benchmark::kMicrosecond);

void BM_RotatePaletteMode13(benchmark::State& run) {
  QuietHost host;
  SetUp(host, 13, 8, 14);
  ComputeSurface();
  EnterPicture();
  render::DrawAllTiles(state::tiles, state::tileOrder);
  for (auto _ : run) render::RotatePalette(1);
}
BENCHMARK(BM_RotatePaletteMode13)->Unit(benchmark::kMicrosecond);

}  // namespace
