// The picture the window shows, kept as colour indices and a 256-entry colour table: graphics
// pixels with the text printed over them, or the text screen drawn from the console fonts with
// its blinking and its cursor. Free of SDL: the window scales and converts it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/kit/font.hpp"
#include "screen/host.hpp"

namespace host {


// 8-bit colour components of a display colour (6-bit DAC values scaled as v * 255 / 63).
struct Colour8 {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour8&, const Colour8&) = default;
};
Colour8 ScaleColour(screen::Rgb colour);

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
  int16_t mode() const { return mode_; }
  screen::Adapter adapter() const { return adapter_; }
  // The 6-bit colour of each index as now shown (the blink phase applied), for screenshots.
  const std::array<screen::Rgb, 256>& dacColours() const {
    return mode_ == 10 && !blinkVisible_ ? blinkColours_ : colours_;
  }
  int16_t virtualWidth() const { return virtualWidth_; }
  int16_t virtualHeight() const { return virtualHeight_; }

 private:
  void ComposeText();
  void ComposeGraphics();
  void ComputeColours();

  const ConsoleFonts* fonts_;
  screen::Adapter adapter_ = screen::Adapter::Vga;
  int16_t mode_ = 0;
  int16_t pixelWidth_ = 0, pixelHeight_ = 0;
  std::vector<uint8_t> pixels_;
  std::array<screen::Rgb, 256> colours_{}, blinkColours_{};
  int16_t textColumns_ = 80, textRows_ = 25;
  std::vector<screen::TextCell> text_;
  bool textShown_ = false;  // any character to print over the graphics
  int16_t cursorRow_ = 1, cursorColumn_ = 1;
  int16_t virtualWidth_ = 640, virtualHeight_ = 200;
  bool blinkVisible_ = true;
  bool indicesDirty_ = true, coloursDirty_ = true;

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> indices_;
  std::array<Colour8, 256> shown_{};
  uint64_t indicesVersion_ = 0, coloursVersion_ = 0;
};

}  // namespace host
