// The picture drawn in real pixels on the terminal (sixel, kitty graphics): composed from the
// display, placed and scaled on the terminal's pixels, and sent whole after a change of place or
// size, else only as far as a step changed it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/picture/composer.hpp"
#include "host/terminal/detect.hpp"
#include "host/terminal/kitty.hpp"
#include "host/terminal/pointer.hpp"
#include "host/terminal/sixel.hpp"

namespace host::terminal {

class PixelOutput {
 public:
  // `drawing`: Sixel or Kitty; `registers`: the sixel colour registers an image may use,
  // `registersChanged`: asked for at start-up, so they go back as they were at the end.
  PixelOutput(const ConsoleFonts& fonts, Drawing drawing, Scaling scaling, int registers,
              bool registersChanged);

  void Take(const screen::Display& display) { composer_.Take(display); }
  // Draws from now on as `drawing` (a terminal that answered late) with `registers`.
  void SetDrawing(Drawing drawing, int registers) {
    drawing_ = drawing;
    registers_ = registers;
  }
  bool Blinks() const { return composer_.Blinks(); }
  // The terminal's screen is unknown (a resize, a stop): the next draw sends everything.
  void Forget() { shownIndices_.clear(); }

  // The bytes that bring the terminal's picture up to date on `geometry` (all of it when
  // `layOutAgain`), with blinking things in their phase; `scale` is set to what a cell of mouse
  // motion stands for. Valid until the next call; empty when nothing changed.
  std::string_view Draw(bool layOutAgain, bool blinkOff, const PixelGeometry& geometry,
                        PointerScale& scale);
  // What puts the terminal back at the end: the kitty image removed, the registers reset.
  std::string Farewell() const;

 private:
  std::string_view DrawSixel(const PixelPlacement& placement, bool newIndices,
                             const std::string& position);
  void DrawKitty(const PixelPlacement& placement, bool newIndices);

  Composer composer_;
  Drawing drawing_;
  Scaling scaling_;
  int registers_;
  bool registersChanged_;
  PixelPlacement placement_;
  std::vector<uint8_t> scaled_, shownIndices_;  // the picture at its size; as the terminal shows it
  std::vector<uint8_t> changed_;                // the pixels a redraw sends
  SixelEncoder encoder_;
  std::array<Colour8, 256> shownColours_{};
  uint64_t scaledVersion_ = 0, shownVersion_ = 0;
  KittyPayload kitty_;
  std::string out_;
};

}  // namespace host::terminal
