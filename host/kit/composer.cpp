// Composing the shown picture as colour indices: text cells through the console fonts, graphics
// pixels with printed text over them, and the colour table with the blink phase applied.
#include "host/kit/composer.hpp"

#include <algorithm>

#include "host/kit/layout.hpp"

namespace host {

namespace {

// Take copies what the display reports as changed and marks the indices, the colours or both
// dirty; Refresh then rebuilds only the dirty part and raises its version counter. Mode 0 is drawn
// by ComposeText, any other mode by ComposeGraphics. A change of blink phase redraws the indices
// in mode 0 but only recomputes the colour table in mode 10. The composed results are therefore
// current only once Refresh has run after Take or SetBlinkVisible.
constexpr uint8_t kBlinkingForeground = 16;

bool IsBlank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

// The scan lines of the text cursor in a cell `height` rows high: the underline near its foot.
int CursorTop(int height) { return height >= 14 ? height - 3 : height - 2; }
int CursorBottom(int height) { return height >= 14 ? height - 2 : height - 1; }

}  // namespace

Colour8 ScaleColour(screen::Rgb colour) {
  // Values above 63 are held at 63, and the product is formed as int, so it cannot wrap in 8 bits;
  // the division truncates, so 10 gives 2550 / 63 = 40.
  auto scale = [](uint8_t v) { return static_cast<uint8_t>(std::min<int>(v, 63) * 255 / 63); };
  return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

void Composer::Take(const screen::Display& display) {
  // A differing size counts as a mode change even without the flag, so pixels and text are both
  // copied afresh and never paired with old dimensions.
  const bool modeChanged = display.modeChanged || display.mode != mode_ ||
                           display.width != pixelWidth_ || display.height != pixelHeight_ ||
                           display.textColumns != textColumns_ || display.textRows != textRows_;
  if (modeChanged) {
    adapter_ = display.adapter;
    mode_ = display.mode;
    pixelWidth_ = display.width;
    pixelHeight_ = display.height;
    textColumns_ = display.textColumns;
    textRows_ = display.textRows;
    indicesDirty_ = coloursDirty_ = true;
  }
  if (modeChanged || display.pixelsChanged) {
    pixels_.assign(display.pixels.begin(), display.pixels.end());
    indicesDirty_ = true;
  }
  if (modeChanged || display.textChanged) {
    text_.assign(display.text.begin(), display.text.end());
    textShown_ = std::ranges::any_of(text_, [](const screen::TextCell& cell) { return !IsBlank(cell.character); });
    indicesDirty_ = true;
  }
  if (mode_ == 0 && (display.cursorRow != cursorRow_ || display.cursorColumn != cursorColumn_))
    indicesDirty_ = true;
  cursorRow_ = display.cursorRow;
  cursorColumn_ = display.cursorColumn;
  if (modeChanged || display.paletteChanged) {
    // Compared before the copies are overwritten: a palette reported as changed but equal to the
    // old one does not move coloursVersion_.
    if (display.colours != colours_ || display.blinkColours != blinkColours_) coloursDirty_ = true;
    colours_ = display.colours;
    blinkColours_ = display.blinkColours;
  }
  virtualWidth_ = display.virtualWidth;
  virtualHeight_ = display.virtualHeight;
}

bool Composer::Blinks() const {
  if (mode_ == 0) return true;  // the cursor
  if (mode_ == 10) return colours_ != blinkColours_;
  return false;
}

bool Composer::SetBlinkVisible(bool visible) {
  if (visible == blinkVisible_) return false;
  // The phase is stored even where nothing blinks; a later mode change marks everything dirty and
  // so picks it up.
  blinkVisible_ = visible;
  if (mode_ == 0) {
    indicesDirty_ = true;
    return true;
  }
  if (mode_ == 10 && colours_ != blinkColours_) {
    coloursDirty_ = true;
    return true;
  }
  return false;
}

void Composer::Refresh() {
  if (indicesDirty_) {
    if (mode_ == 0) ComposeText();
    else ComposeGraphics();
    indicesDirty_ = false;
    ++indicesVersion_;
  }
  if (coloursDirty_) {
    ComputeColours();
    coloursDirty_ = false;
    ++coloursVersion_;
  }
}

void Composer::ComposeText() {
  const FrameSize size = TextFrameSize(adapter_, textColumns_, textRows_);
  const CellSize cell = TextCellSize(adapter_, textRows_);
  const TextFont& font = fonts_->OfHeight(cell.height);
  width_ = size.width;
  height_ = size.height;
  indices_.assign(static_cast<std::size_t>(width_) * height_, 0);
  const int columns = textColumns_, rows = textRows_;
  // With fewer cells than the grid needs, the frame stays all index 0 instead of reading past the
  // text.
  if (text_.size() < static_cast<std::size_t>(columns) * rows) return;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const screen::TextCell& textCell = text_[static_cast<std::size_t>(row * columns + column)];
      // Foreground 20, for example, is colour 4 (20 & 15) blinking.
      const bool blinking = textCell.foreground >= kBlinkingForeground;
      const auto foreground = static_cast<uint8_t>(textCell.foreground & 15);
      const auto background = static_cast<uint8_t>(textCell.background & 7);
      const bool glyphShown = !blinking || blinkVisible_;
      // The cursor position counts from 1, the loops from 0.
      const bool cursorHere = blinkVisible_ && row + 1 == cursorRow_ && column + 1 == cursorColumn_;
      for (int y = 0; y < cell.height; ++y) {
        uint8_t* out = &indices_[static_cast<std::size_t>(row * cell.height + y) * width_ +
                                 static_cast<std::size_t>(column * cell.width)];
        const bool cursorLine = cursorHere && y >= CursorTop(cell.height) && y <= CursorBottom(cell.height);
        for (int x = 0; x < cell.width; ++x)
          out[x] = cursorLine || (glyphShown && font.Pixel(textCell.character, x, y, cell.width)) ? foreground : background;
      }
    }
  }
}

void Composer::ComposeGraphics() {
  width_ = pixelWidth_;
  height_ = pixelHeight_;
  indices_ = pixels_;
  // Pads or cuts the copy to the exact frame size, which the writes below rely on.
  indices_.resize(static_cast<std::size_t>(width_) * height_, 0);
  if (!textShown_ || textColumns_ <= 0 || textRows_ <= 0) return;
  if (text_.size() < static_cast<std::size_t>(textColumns_) * textRows_) return;
  const int cellWidth = width_ / textColumns_;
  const int cellHeight = GraphicsCellHeight(height_, textRows_);
  const TextFont& font = fonts_->OfHeight(cellHeight);
  for (int row = 0; row < textRows_; ++row) {
    for (int column = 0; column < textColumns_; ++column) {
      const screen::TextCell& cell = text_[static_cast<std::size_t>(row * textColumns_ + column)];
      if (IsBlank(cell.character)) continue;
      // Rounding of the cell height may push the last row past the picture's foot, so lines are
      // bounded here; columns need no such check, as cellWidth is rounded down.
      for (int y = 0; y < cellHeight && row * cellHeight + y < height_; ++y) {
        uint8_t* out = &indices_[static_cast<std::size_t>(row * cellHeight + y) * width_ +
                                 static_cast<std::size_t>(column * cellWidth)];
        // Only set glyph pixels are written, so the picture shows through around the letters. At
        // most 8 columns are drawn, fewer in a narrower cell.
        for (int x = 0; x < 8 && x < cellWidth; ++x)
          if (font.Pixel(cell.character, x, y)) out[x] = cell.foreground;
      }
    }
  }
}

void Composer::ComputeColours() {
  // Must match the condition in dacColours(), or screenshots would differ from the colours shown.
  const bool offPhase = mode_ == 10 && !blinkVisible_;
  for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = ScaleColour(offPhase ? blinkColours_[i] : colours_[i]);
}

}  // namespace host
