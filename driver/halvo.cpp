// The main sequence: defaults, probe, settings, storage, the surface, the picture, the
// animation and the return to text mode, once each and in this order.
#include "driver/halvo.hpp"

#include "driver/probe.hpp"
#include "driver/settings.hpp"
#include "driver/status.hpp"
#include "driver/storage.hpp"
#include "mouse/activity.hpp"
#include "mouse/mouse.hpp"
#include "render/render.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"
#include "surface/surface.hpp"

namespace driver {

namespace {

void SetDefaults() {
  state::thickness = 3.0F;
  state::borderFlag = "YES";
  state::panels = 8;
  state::sections = 14;
  state::tiltDegrees = 60;
  state::rotationDegrees = 165;
}

// True once the pass's key or mouse sample says the user wants to stop; the tests run in the
// order row, column, left click, right click, after the key.
bool AnimationEnds(const std::string& key) {
  return !key.empty() || state::currentMouse.row != state::firstMouse.row ||
         state::currentMouse.column != state::firstMouse.column ||
         state::currentMouse.leftClick != state::firstMouse.leftClick ||
         state::currentMouse.rightClick != state::firstMouse.rightClick;
}

void Animate() {
  for (;;) {
    mouse::SampleMouse(state::currentMouse);
    render::WaitDelay(state::frameDelay);
    render::RotatePalette(1);
    const std::string key = screen::ReadKey();
    screen::ChargeWork(screen::Work::AnimationPass);
    if (AnimationEnds(key)) return;
  }
}

void Shutdown() {
  screen::SetScreenMode(0);
  screen::SetTextSize(80, -1);
  screen::SetTextSize(80, state::startTextRows);
  screen::EndProgram();
}

}  // namespace

void MainSequence() {
  mouse::SampleMouse(state::firstMouse);
  SetDefaults();
  ProbeDisplay();
  state::profile.mode = state::probedMode;
  NormaliseSettings();
  AllocateTileStorage();
  for (int16_t i = 0; i < state::tileCount; ++i) state::tileOrder[i] = i;
  ShowStatus("Calculating");
  surface::ComputeTileGeometry(state::tiles, surfaceProgress);
  surface::AssignTileColours(state::tiles);
  ShowStatus("Sorting");
  surface::SortTilesByDepth(0, static_cast<int16_t>(state::tileCount - 1), surfaceProgress);
  screen::SetScreenMode(state::profile.mode);
  render::PreparePalette();
  const float corner = state::thickness + 1.0F;
  screen::SetWorldWindow(-corner, -corner, corner, corner);
  render::DrawAllTiles(state::tiles, state::tileOrder);
  Animate();
  Shutdown();
}

screen::RunResult RunHalvo(const screen::MachineConfig& config, screen::Host& host) {
  state::ResetSharedState();
  render::ResetRotation();
  mouse::ResetMouseModule();
  return screen::RunOnMachine(config, host, MainSequence);
}

}  // namespace driver
