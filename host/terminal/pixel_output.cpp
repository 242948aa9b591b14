// The picture in pixels: its placement, its scaled indices, and the sixel or kitty bytes of
// what changed.
#include "host/terminal/pixel_output.hpp"

#include <span>

namespace host::terminal {

PixelOutput::PixelOutput(const ConsoleFonts& fonts, Drawing drawing, Scaling scaling, int registers,
                         bool registersChanged)
    : composer_(fonts),
      drawing_(drawing),
      scaling_(scaling),
      registers_(registers),
      registersChanged_(registersChanged) {}

std::string PixelOutput::Farewell() const {
  std::string out;
  if (drawing_ == Drawing::Kitty) out += KittyDelete();
  if (registersChanged_) out += RegistersReset();
  return out;
}

std::string_view PixelOutput::Draw(bool layOutAgain, bool blinkOff, const PixelGeometry& geometry,
                                   PointerScale& scale) {
  composer_.SetBlinkVisible(!blinkOff);
  composer_.Refresh();
  const int width = composer_.width(), height = composer_.height();
  if (width <= 0 || height <= 0) return {};
  const PixelPlacement placement = PlacePixels(width, height, geometry, scaling_);
  out_.clear();
  const bool moved = layOutAgain || placement != placement_ || shownIndices_.empty();
  if (moved) {
    placement_ = placement;
    out_ = "\x1b[0;40m\x1b[2J";  // black round the picture; images there are gone too
    shownIndices_.clear();
    shownVersion_ = 0;
    scale = {placement.width > 0 ? static_cast<double>(composer_.virtualWidth()) *
                                       geometry.cellWidth / placement.width
                                 : 8.0,
             placement.height > 0 ? static_cast<double>(composer_.virtualHeight()) *
                                        geometry.cellHeight / placement.height
                                  : 8.0};
  }
  if (placement.width <= 0 || placement.height <= 0) return out_;
  const bool newIndices = moved || composer_.indicesVersion() != scaledVersion_;
  if (newIndices) {
    scaled_ = ScaleIndices(composer_.indices(), width, height, placement.width, placement.height);
    scaledVersion_ = composer_.indicesVersion();
  }
  const std::string position = "\x1b[" + std::to_string(placement.row + 1) + ";" +
                               std::to_string(placement.column + 1) + "H";
  if (drawing_ == Drawing::Sixel) return DrawSixel(placement, newIndices, position);
  DrawKitty(placement, newIndices);
  return out_;
}

// What the terminal shows: a palette step (the same indices) sends the pixels of the attributes
// whose colour moved; new indices, the pixels that look different.
std::string_view PixelOutput::DrawSixel(const PixelPlacement& placement, bool newIndices,
                                        const std::string& position) {
  const std::array<Colour8, 256>& colours = composer_.colours();
  bool any = true;
  SixelSend send;
  std::array<bool, 256> movedColours{};
  if (!shownIndices_.empty() && !newIndices) {
    movedColours = MovedAttributes(colours, shownColours_, any);
    send.attributes = &movedColours;
  } else if (!shownIndices_.empty()) {
    changed_ = ChangedPixels(scaled_, colours, shownIndices_, shownColours_, any);
    send.pixels = changed_;
  }
  if (send.attributes == nullptr) shownIndices_ = scaled_;  // a step leaves them as they are
  shownColours_ = colours;
  if (!any) return out_;
  const std::string_view image =
      encoder_.Encode(scaled_, placement.width, placement.height, placement.left, placement.top,
                      colours, send, registers_, position);
  if (out_.empty()) return image;  // a step: the encoder's bytes as they are
  out_ += image;
  return out_;
}

// The image again under its id: new indices packed anew (as PNG or RGB, whichever is smaller),
// new colours alone in the PNG's palette.
void PixelOutput::DrawKitty(const PixelPlacement& placement, bool newIndices) {
  const bool newColours = composer_.coloursVersion() != shownVersion_;
  if (!newIndices && !newColours && out_.empty()) return;
  const std::span<const screen::Rgb> dac(composer_.dacColours());
  if (newIndices) {
    KittyPayload png{KittyFormat::Png, false,
                     IndexedPng(scaled_, placement.width, placement.height, dac)};
    KittyPayload rgb{KittyFormat::Rgb, true, PackedRgb(scaled_, dac)};
    kitty_ =
        png.bytes.empty() || rgb.bytes.size() < png.bytes.size() ? std::move(rgb) : std::move(png);
  } else if (kitty_.format == KittyFormat::Png) {
    ReplacePngPalette(kitty_.bytes, dac);
  } else {
    kitty_.bytes = PackedRgb(scaled_, dac);
  }
  shownVersion_ = composer_.coloursVersion();
  shownIndices_ = scaled_;
  out_ += KittyShow(kitty_, placement.width, placement.height, placement);
}

}  // namespace host::terminal
