// The picture of a display as colour indices and a 256-entry colour table: graphics pixels with
// the printed characters over them, or the text screen drawn from the console fonts with its
// blinking and its cursor. One composition for every frontend and every picture file; free of
// SDL, so that a frontend scales and converts it as its surface needs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/colour.hpp"
#include "host/kit/picture/display_copy.hpp"
#include "host/kit/picture/font.hpp"
#include "host/kit/picture/layout.hpp"
#include "screen/host.hpp"

namespace host {

// What of the things that blink a composition draws.
struct BlinkShown {
  bool text = true;    // blinking text in its visible phase
  bool cursor = true;  // the text cursor's underline
};
// A still picture: blinking text shown, and no cursor (it marks where typing goes, not the page).
inline constexpr BlinkShown kStill{true, false};

// Composes what `display` shows into `indices` (row by row, resized to fit) and returns its size:
// a text screen in its adapter's cells through `fonts`, its 16 text colours as indices; a
// graphics page as its attributes, the dots of the characters printed on it in their attribute.
FrameSize ComposeIndices(const screen::Display& display, const ConsoleFonts& fonts,
                         BlinkShown shown, std::vector<uint8_t>& indices);

// The composition a frontend keeps up to date: it takes each presented display, copying what
// changed, and recomposes the indices or the colours only when what they show changed.
class Composer {
 public:
  explicit Composer(const ConsoleFonts& fonts) : fonts_(&fonts) {}

  // Takes what the machine presents, copying what changed (the display's spans die after this).
  void Take(const screen::Display& display);
  // Sets the blink phase; true when that changes what is seen.
  bool SetBlinkVisible(bool visible);
  // Whether anything shown blinks: the text cursor, blinking text, blinking monochrome values.
  bool Blinks() const;
  // Brings the indices and colours up to date with everything taken.
  void Refresh();

  int width() const { return width_; }
  int height() const { return height_; }
  // width() * height() colour indices, row by row (valid after Refresh).
  std::span<const uint8_t> indices() const { return indices_; }
  // The colour of each index (valid after Refresh).
  const std::array<Colour8, 256>& colours() const { return shown_; }
  // Counters that move when Refresh changed the indices or the colours.
  uint64_t indicesVersion() const { return indicesVersion_; }
  uint64_t coloursVersion() const { return coloursVersion_; }
  int16_t mode() const { return held_.mode; }
  screen::Adapter adapter() const { return adapter_; }
  // The 6-bit colour of each index as now shown (the blink phase applied), for screenshots.
  const std::array<screen::Rgb, 256>& dacColours() const {
    return held_.mode == 10 && !blinkVisible_ ? held_.blinkColours : held_.colours;
  }
  int16_t virtualWidth() const { return held_.virtualWidth; }
  int16_t virtualHeight() const { return held_.virtualHeight; }

 private:
  const ConsoleFonts* fonts_;
  screen::Adapter adapter_ = screen::Adapter::Vga;
  DisplayCopy held_;
  bool blinkVisible_ = true;
  bool indicesDirty_ = true, coloursDirty_ = true;

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> indices_;
  std::array<Colour8, 256> shown_{};
  uint64_t indicesVersion_ = 0, coloursVersion_ = 0;
};

}  // namespace host
