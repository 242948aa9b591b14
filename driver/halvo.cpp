// The main sequence: defaults, probe, settings, storage, the surface, the picture, the
// animation and the return to text mode, once each and in this order.
#include "driver/halvo.hpp"

#include "driver/probe.hpp"
#include "driver/settings.hpp"
#include "driver/state.hpp"
#include "driver/status.hpp"
#include "driver/storage.hpp"
#include "mouse/activity.hpp"
#include "mouse/mouse.hpp"
#include "render/render.hpp"
#include "screen/services.hpp"
#include "surface/surface.hpp"

namespace driver {

namespace {

void SetDefaults() {
  thickness = 3.0F;
  borderFlag = "YES";
  panels = 8;
  sections = 14;
  tiltDegrees = 60;
  rotationDegrees = 165;
}

// True once the pass's key or mouse sample says the user wants to stop; the tests run in the
// order row, column, left click, right click, after the key.
bool AnimationEnds(const std::string& key) {
  return !key.empty() || currentMouse.row != firstMouse.row ||
         currentMouse.column != firstMouse.column ||
         currentMouse.leftClick != firstMouse.leftClick ||
         currentMouse.rightClick != firstMouse.rightClick;
}

void Animate() {
  for (;;) {
    mouse::SampleMouse(currentMouse);
    render::WaitDelay(frameDelay);
    render::RotatePalette(1);
    const std::string key = screen::ReadKey();
    if (AnimationEnds(key)) return;
  }
}

void Shutdown() {
  screen::SetScreenMode(0);
  screen::SetTextSize(80, -1);
  screen::SetTextSize(80, startTextRows);
  screen::EndProgram();
}

}  // namespace

void MainSequence() {
  mouse::SampleMouse(firstMouse);
  SetDefaults();
  ProbeDisplay();
  profile.mode = probedMode;
  NormaliseSettings();
  AllocateTileStorage();
  for (int16_t i = 0; i < tileCount; ++i) tileOrder[i] = i;
  ShowStatus("Calculating");
  surface::ComputeTileGeometry(tiles);
  surface::AssignTileColours(tiles);
  ShowStatus("Sorting");
  surface::SortTilesByDepth(0, static_cast<int16_t>(tileCount - 1));
  screen::SetScreenMode(profile.mode);
  render::PreparePalette();
  const float corner = thickness + 1.0F;
  screen::SetWorldWindow(-corner, -corner, corner, corner);
  render::DrawAllTiles(tiles, tileOrder);
  Animate();
  Shutdown();
}

screen::RunResult RunHalvo(const screen::MachineConfig& config, screen::Host& host) {
  ResetSharedState();
  render::ResetRotation();
  mouse::ResetMouseModule();
  return screen::RunOnMachine(config, host, MainSequence);
}

}  // namespace driver
