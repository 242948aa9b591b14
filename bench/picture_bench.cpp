// The picture's costs: the surface (geometry, colours, depth sort) at the default and the largest
// grid, painting every tile in modes 12 and 13, the whole default picture in mode 12, and one
// palette step in mode 13.
#include <benchmark/benchmark.h>

#include "driver/profiles.hpp"
#include "driver/state.hpp"
#include "host/headless/headless.hpp"
#include "render/render.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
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
  driver::ResetSharedState();
  render::ResetRotation();
  driver::probedMode = 12;
  driver::ApplyModeProfile(mode);
  driver::panels = panels;
  driver::sections = sections;
  driver::tileCount = static_cast<int16_t>(panels * sections);
  driver::tiles.Dimension(driver::tileCount - 1, "tiles");
  driver::tileOrder.Dimension(driver::tileCount - 1, "tileOrder");
  screen::SeedRandom(1234.5);
}

void ComputeSurface() {
  for (int16_t k = 0; k < driver::tileCount; ++k) driver::tileOrder[k] = k;
  surface::ComputeTileGeometry(driver::tiles);
  surface::AssignTileColours(driver::tiles);
  surface::SortTilesByDepth(0, static_cast<int16_t>(driver::tileCount - 1));
}

void EnterPicture() {
  screen::SetScreenMode(driver::profile.mode);
  render::PreparePalette();
  const float corner = driver::thickness + 1.0F;
  screen::SetWorldWindow(-corner, -corner, corner, corner);
}

void BM_Surface(benchmark::State& state) {
  QuietHost host;
  const auto panels = static_cast<int16_t>(state.range(0));
  const auto sections = static_cast<int16_t>(state.range(1));
  SetUp(host, 12, panels, sections);
  for (auto _ : state) {
    ComputeSurface();
    benchmark::DoNotOptimize(driver::tileOrder.Data());
  }
  state.SetLabel(std::to_string(driver::tileCount) + " tiles");
}
BENCHMARK(BM_Surface)->Args({8, 14})->Args({20, 20})->Unit(benchmark::kMicrosecond);

void BM_DrawAllTiles(benchmark::State& state) {
  QuietHost host;
  SetUp(host, static_cast<int16_t>(state.range(0)), 8, 14);
  ComputeSurface();
  EnterPicture();
  for (auto _ : state) {
    state.PauseTiming();
    auto& shown = screen::TheMachine().video.pages.front();
    std::fill(shown.begin(), shown.end(), uint8_t{0});
    state.ResumeTiming();
    render::DrawAllTiles(driver::tiles, driver::tileOrder);
  }
}
BENCHMARK(BM_DrawAllTiles)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

// Geometry to the last tile drawn, mode 12, the default surface (the mode switch included).
void BM_WholePictureMode12(benchmark::State& state) {
  QuietHost host;
  SetUp(host, 12, 8, 14);
  for (auto _ : state) {
    ComputeSurface();
    EnterPicture();
    render::DrawAllTiles(driver::tiles, driver::tileOrder);
    screen::SetScreenMode(0);
  }
}
BENCHMARK(BM_WholePictureMode12)->Unit(benchmark::kMicrosecond);

void BM_RotatePaletteMode13(benchmark::State& state) {
  QuietHost host;
  SetUp(host, 13, 8, 14);
  ComputeSurface();
  EnterPicture();
  render::DrawAllTiles(driver::tiles, driver::tileOrder);
  for (auto _ : state) render::RotatePalette(1);
}
BENCHMARK(BM_RotatePaletteMode13)->Unit(benchmark::kMicrosecond);

}  // namespace
