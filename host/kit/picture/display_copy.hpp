// A presented display copied out of the machine, so that a host can keep it past the machine's
// next step: to draw it again after a resize or a blink, or to look at it after the run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen/host.hpp"

namespace host {

struct DisplayCopy {
  double at = 0;  // emulated seconds after the start, where the host keeps time that way
  int16_t mode = 0;
  int16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::array<screen::Rgb, 256> colours{};
  std::array<screen::Rgb, 256> blinkColours{};
  int16_t textColumns = 80, textRows = 25;
  std::vector<screen::TextCell> text;
  int16_t cursorRow = 1, cursorColumn = 1;
  int16_t virtualWidth = 640, virtualHeight = 200;
};

// All of `display`, copied.
DisplayCopy CopyDisplay(const screen::Display& display, double at);

// `frame` brought up to `display`, the presentation after the one it holds: pixels and text are
// copied only when they changed, so that a palette step costs no more than its colours.
void UpdateCopy(DisplayCopy& frame, const screen::Display& display, double at);

// A display that shows `frame` (valid while `frame` lives) on `adapter`.
screen::Display DisplayOf(const DisplayCopy& frame, screen::Adapter adapter);

}  // namespace host
