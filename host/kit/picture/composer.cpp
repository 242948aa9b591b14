// Composing the shown picture as colour indices: text cells through the console fonts, graphics
// pixels with printed text over them, and the colour table with the blink phase applied.
#include "host/kit/picture/composer.hpp"

#include <algorithm>

namespace host {

namespace {

// Draws a display into one byte per pixel: mode 0 is built cell by cell from font glyphs, while
// other modes start from the display's own pixels and get the dots of printed characters on top.
// Composer keeps a copy of the last display and two dirty flags, one for the indices and one for
// the colour table. Take and SetBlinkVisible only set those flags; Refresh does the work they ask
// for and clears them. Until then the indices and shown colours are the previous ones.
constexpr uint8_t kBlinkingForeground = 16;

// The characters the machine shows as nothing: printed on graphics they leave the picture.
bool IsBlank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

// The scan lines of the text cursor in a cell `height` rows high: the underline near its foot.
int CursorTop(int height) { return height >= 14 ? height - 3 : height - 2; }
int CursorBottom(int height) { return height >= 14 ? height - 2 : height - 1; }

// Callers index the cells without further checks, so a grid shorter than columns times rows counts
// as none.
bool HoldsGrid(const screen::Display& display) {
  return display.textColumns > 0 && display.textRows > 0 &&
         display.text.size() >= static_cast<std::size_t>(display.textColumns) * display.textRows;
}

FrameSize ComposeText(const screen::Display& display, const ConsoleFonts& fonts, BlinkShown shown,
                      std::vector<uint8_t>& indices) {
  const FrameSize size = TextFrameSize(display.adapter, display.textColumns, display.textRows);
  const screen::CharacterCell cell = screen::TextCellOf(display.adapter, display.textRows);
  const TextFont& font = fonts.OfHeight(cell.height);
  indices.assign(static_cast<std::size_t>(size.width) * size.height, 0);
  if (!HoldsGrid(display)) return size;
  const int columns = display.textColumns;
  for (int row = 0; row < display.textRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const screen::TextCell& text = display.text[static_cast<std::size_t>(row * columns + column)];
      // Foregrounds from 16 up are the blinking forms of the 16 colours: 20 blinks in colour 4.
      // Backgrounds keep three bits, 0 to 7.
      const bool blinking = text.foreground >= kBlinkingForeground;
      const auto foreground = static_cast<uint8_t>(text.foreground & 15);
      const auto background = static_cast<uint8_t>(text.background & 7);
      const bool glyphShown = !blinking || shown.text;
      // The cursor position counts from 1, the loops from 0.
      const bool cursorHere =
          shown.cursor && row + 1 == display.cursorRow && column + 1 == display.cursorColumn;
      for (int y = 0; y < cell.height; ++y) {
        uint8_t* out = &indices[static_cast<std::size_t>(row * cell.height + y) * size.width +
                                static_cast<std::size_t>(column * cell.width)];
        const bool cursorLine =
            cursorHere && y >= CursorTop(cell.height) && y <= CursorBottom(cell.height);
        for (int x = 0; x < cell.width; ++x) {
          const bool dot = glyphShown && font.Pixel(text.character, x, y, cell.width);
          // The cursor takes the character's own foreground and ignores glyphShown, so it stays
          // visible over hidden blinking text.
          out[x] = cursorLine || dot ? foreground : background;
        }
      }
    }
  }
  return size;
}

FrameSize ComposeGraphics(const screen::Display& display, const ConsoleFonts& fonts,
                          std::vector<uint8_t>& indices) {
  const FrameSize size{display.width, display.height};
  indices.assign(display.pixels.begin(), display.pixels.end());
  // Missing pixels are padded with index 0 and surplus ones cut, so the loops below can rely on
  // width times height bytes.
  indices.resize(static_cast<std::size_t>(size.width) * size.height, 0);
  if (!screen::ModeExists(display.mode) || !HoldsGrid(display)) return size;
  const screen::CharacterCell cell = screen::GraphicsCellOf(display.mode);
  const TextFont& font = fonts.OfHeight(cell.height);
  for (int row = 0; row < display.textRows; ++row) {
    for (int column = 0; column < display.textColumns; ++column) {
      const screen::TextCell& text =
          display.text[static_cast<std::size_t>(row * display.textColumns + column)];
      // Only set dots are written further down, so the picture also shows through between the
      // strokes of a character.
      if (IsBlank(text.character)) continue;
      const int left = column * cell.width, top = row * cell.height;
      for (int y = 0; y < cell.height && top + y < size.height; ++y) {
        uint8_t* out = &indices[static_cast<std::size_t>(top + y) * size.width];
        for (int x = 0; x < cell.width && left + x < size.width; ++x)
          if (font.Pixel(text.character, x, y)) out[left + x] = text.foreground;
      }
    }
  }
  return size;
}

}  // namespace

FrameSize ComposeIndices(const screen::Display& display, const ConsoleFonts& fonts,
                         BlinkShown shown, std::vector<uint8_t>& indices) {
  return display.mode == 0 ? ComposeText(display, fonts, shown, indices)
                           : ComposeGraphics(display, fonts, indices);
}

void Composer::Take(const screen::Display& display) {
  // These comparisons need the old held_, so they come before UpdateCopy overwrites it.
  const bool modeChanged =
      display.modeChanged || display.adapter != adapter_ || display.mode != held_.mode ||
      display.width != held_.width || display.height != held_.height ||
      display.textColumns != held_.textColumns || display.textRows != held_.textRows;
  const bool newPixels = display.pixelsChanged || display.pixels.size() != held_.pixels.size();
  const bool newText = display.textChanged || display.text.size() != held_.text.size();
  const bool cursorMoved = held_.mode == 0 && (display.cursorRow != held_.cursorRow ||
                                               display.cursorColumn != held_.cursorColumn);
  const bool newColours =
      display.colours != held_.colours || display.blinkColours != held_.blinkColours;
  screen::Display taken = display;
  taken.modeChanged = modeChanged;  // what this copy has not seen yet is new to it
  UpdateCopy(held_, taken, 0);
  adapter_ = display.adapter;
  // The flags are only raised here, so several displays taken before one Refresh add up and no
  // change is lost.
  if (modeChanged || newPixels || newText || cursorMoved) indicesDirty_ = true;
  if (modeChanged || newColours) coloursDirty_ = true;
}

bool Composer::Blinks() const {
  if (held_.mode == 0) return true;  // the cursor
  if (held_.mode == 10) return held_.colours != held_.blinkColours;
  return false;
}

bool Composer::SetBlinkVisible(bool visible) {
  if (visible == blinkVisible_) return false;
  blinkVisible_ = visible;
  // Text blinking is drawn into the indices, so the phase needs a new composition; in mode 10 only
  // the colour table swaps, through dacColours.
  if (held_.mode == 0) {
    indicesDirty_ = true;
    return true;
  }
  if (held_.mode == 10 && held_.colours != held_.blinkColours) {
    coloursDirty_ = true;
    return true;
  }
  return false;
}

void Composer::Refresh() {
  if (indicesDirty_) {
    // The display made here only views held_, which stays untouched during the call. Text and
    // cursor share one phase.
    const FrameSize size = ComposeIndices(DisplayOf(held_, adapter_), *fonts_,
                                          {blinkVisible_, blinkVisible_}, indices_);
    width_ = size.width;
    height_ = size.height;
    indicesDirty_ = false;
    // Moves with each recomposition, even if the new indices equal the old ones.
    ++indicesVersion_;
  }
  if (coloursDirty_) {
    const std::array<screen::Rgb, 256>& colours = dacColours();
    std::transform(colours.begin(), colours.end(), shown_.begin(), EightBitColour);
    coloursDirty_ = false;
    ++coloursVersion_;
  }
}

}  // namespace host
