// Terminal cells from the machine's display, and the least output that brings a terminal up to
// date: a palette step touches only the cells whose colours changed.
#include "host/terminal/cells.hpp"

#include <algorithm>
#include <cstdlib>

#include "host/kit/picture/cp437.hpp"
#include "host/kit/picture/screen_text.hpp"

namespace host::terminal {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
// The attribute behind everything drawn: a sample shows it only where nothing else is.
constexpr uint8_t kBackground = 0;
constexpr Colour kBlack{};

// Per component, the nearest level of the 256-colour palette's 6 × 6 × 6 cube.
int CubeLevel(int value) {
  // The cut-offs are the midpoints between neighbouring cube values: 47.5 between 0 and 95, then
  // 115 between 95 and 135. From there the values are 40 apart, so 154 gives 2 (135) and 155 gives
  // 3 (175). 255 gives 5, so an 8-bit component stays a valid index into kCubeValues.
  if (value < 48) return 0;
  if (value < 115) return 1;
  return (value - 35) / 40;
}

constexpr std::array<int, 6> kCubeValues = {0, 95, 135, 175, 215, 255};

// Squared distance, which is enough for comparing candidates. Its largest value, 3 * 255 * 255 =
// 195075, fits an int.
int Distance(Colour colour, int r, int g, int b) {
  const int dr = colour.r - r, dg = colour.g - g, db = colour.b - b;
  return dr * dr + dg * dg + db * db;
}

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// Appends only the parameters, without the escape prefix or the final 'm', so that BuildUpdate can
// join foreground and background in one sequence. White as a foreground becomes "38;2;255;255;255"
// in true colour and "38;5;231" in the 256-colour palette.
void AppendColour(std::string& out, bool foreground, Colour colour, ColourDepth depth) {
  out += foreground ? "38" : "48";
  if (depth == ColourDepth::TrueColour) {
    out += ";2;";
    AppendNumber(out, colour.r);
    out += ';';
    AppendNumber(out, colour.g);
    out += ';';
    AppendNumber(out, colour.b);
  } else {
    out += ";5;";
    AppendNumber(out, Nearest256(colour));
  }
}

// The colour an attribute shows in the current phase of blinking.
Colour AttributeColour(const DisplayCopy& picture, uint8_t attribute, bool blinkOff) {
  // In the off phase the whole palette is swapped for blinkColours; an attribute that does not
  // blink must hold the same colour in both.
  return EightBitColour(blinkOff ? picture.blinkColours[attribute] : picture.colours[attribute]);
}

// A quadrant or sextant cell in the two colours that show its pixels best.
Cell FinerCell(const SourceCell& source, TerminalCells kind, const DisplayCopy& picture,
               bool blinkOff) {
  const int count = ShapeOf(kind).Pixels();
  std::array<Colour, kMostCellPixels> colours{};
  for (int i = 0; i < count; ++i)
    colours[static_cast<std::size_t>(i)] =
        AttributeColour(picture, source.pixels[static_cast<std::size_t>(i)], blinkOff);
  // The choice is made on colours, not attributes, so it has to be repeated for each palette: a
  // palette step can change the block character as well as its colours, and two attributes that
  // show the same colour count as one.
  const CellColours chosen =
      ChooseColours(std::span<const Colour>(colours.data(), static_cast<std::size_t>(count)));
  return {BlockCharacter(kind, chosen.pattern), chosen.foreground, chosen.background};
}

// Text is placed one character to a cell, never scaled. A terminal narrower than the text loses
// the columns on the right.
void LayOutText(const DisplayCopy& picture, Layout& layout) {
  const int textColumns = picture.textColumns, textRows = picture.textRows;
  layout.area = PlaceText(layout.columns, layout.rows, textColumns, textRows);
  const Area& area = layout.area;
  // A terminal shorter than the text screen shows the rows up to the cursor's.
  const int cursorRow = picture.cursorRow - 1;
  // The first text row shown is chosen so that the cursor's row is the last one visible, kept
  // within the text. With 50 text rows on a 24-row terminal and cursorRow 29, it is 29 - 24 + 1 =
  // 6, so rows 6 to 29 show. When all rows fit, the upper limit is 0 and nothing is skipped.
  const int firstRow = std::clamp(cursorRow - area.rows + 1, 0, std::max(0, textRows - area.rows));
  for (int r = 0; r < area.rows; ++r) {
    for (int c = 0; c < area.columns; ++c) {
      const std::size_t from = static_cast<std::size_t>((firstRow + r) * textColumns + c);
      // A text buffer shorter than its stated size leaves the remaining cells as LayOut made them.
      if (from >= picture.text.size()) continue;
      const screen::TextCell& cell = picture.text[from];
      layout.cells[static_cast<std::size_t>((area.row + r) * layout.columns + area.column + c)] = {
          SourceCell::Kind::Text, Cp437Glyph(cell.character), cell.foreground, cell.background};
    }
  }
  layout.scale = {static_cast<double>(picture.virtualWidth) / textColumns,
                  static_cast<double>(picture.virtualHeight) / textRows};
  const int cursorColumn = picture.cursorColumn - 1;
  // A cursor outside the visible part is hidden, not moved to an edge. The position below is still
  // computed then, but CursorCommand does not read it.
  layout.cursorShown = cursorRow >= firstRow && cursorRow < firstRow + area.rows &&
                       cursorColumn >= 0 && cursorColumn < area.columns;
  layout.cursorRow = area.row + cursorRow - firstRow;
  layout.cursorColumn = area.column + cursorColumn;
}

// The picture's cells in halves: an upper-half block over the lower pixel's colour.
void LayOutHalves(const std::vector<uint8_t>& samples, Layout& layout) {
  const Area& area = layout.area;
  for (int r = 0; r < area.rows; ++r) {
    for (int c = 0; c < area.columns; ++c) {
      // The samples hold two rows for each row of cells, each area.columns wide. In an area 80
      // columns wide, the cell at r = 1, c = 5 has its upper pixel at 165 and its lower one at
      // 245.
      const auto upper = static_cast<std::size_t>(2 * r * area.columns + c);
      layout.cells[static_cast<std::size_t>((area.row + r) * layout.columns + area.column + c)] = {
          SourceCell::Kind::Picture, kUpperHalfBlock, samples[upper],
          samples[upper + static_cast<std::size_t>(area.columns)]};
    }
  }
}

// The picture's cells in quadrants or sextants: each keeps its pixels' attributes.
void LayOutFiner(const std::vector<uint8_t>& samples, CellShape shape, Layout& layout) {
  const Area& area = layout.area;
  const int sampleColumns = shape.across * area.columns;
  for (int r = 0; r < area.rows; ++r) {
    for (int c = 0; c < area.columns; ++c) {
      // For these cells the character and the two attributes are placeholders: Colourise passes
      // the cell to FinerCell, which reads only pixels and picks the character itself.
      SourceCell cell{SourceCell::Kind::Picture, U' ', 0, 0, {}};
      // Pixels are stored row by row from the top left, the order of the bits in a block pattern.
      // For sextants in an area of 40 columns, pixel x = 1, y = 2 of the cell at r = 1, c = 2 is
      // sample (3 + 2) * 80 + 4 + 1 = 405.
      for (int y = 0; y < shape.down; ++y)
        for (int x = 0; x < shape.across; ++x)
          cell.pixels[static_cast<std::size_t>(y * shape.across + x)] =
              samples[static_cast<std::size_t>((shape.down * r + y) * sampleColumns +
                                               shape.across * c + x)];
      layout.cells[static_cast<std::size_t>((area.row + r) * layout.columns + area.column + c)] =
          cell;
    }
  }
}

void LayOutGraphics(const DisplayCopy& picture, Layout& layout) {
  layout.area = FitPicture(layout.columns, layout.rows);
  const Area& area = layout.area;
  // Leaving here keeps the scale's divisions below away from zero.
  if (area.columns == 0 || area.rows == 0) return;
  const CellShape shape = ShapeOf(layout.kind);
  const std::vector<uint8_t> samples =
      SamplePicture(picture.pixels, picture.width, picture.height, shape.across * area.columns,
                    shape.down * area.rows);
  if (layout.kind == TerminalCells::Halves) {
    LayOutHalves(samples, layout);
  } else {
    LayOutFiner(samples, shape, layout);
  }
  // Text the program printed over the picture stays readable as characters.
  for (int r = 0; r < picture.textRows; ++r) {
    for (int c = 0; c < picture.textColumns; ++c) {
      const std::size_t from = static_cast<std::size_t>(r * picture.textColumns + c);
      if (from >= picture.text.size() || IsBlankCell(picture.text[from].character)) continue;
      const screen::TextCell& cell = picture.text[from];
      // Text positions are scaled to the picture's area, so on a small terminal several characters
      // can share a cell and the last one written stays. With 25 text rows over 15 cell rows, rows
      // 0 and 1 both land on cell row 0.
      const int row = area.row + r * area.rows / picture.textRows;
      const int column = area.column + c * area.columns / picture.textColumns;
      layout.cells[static_cast<std::size_t>(row * layout.columns + column)] = {
          SourceCell::Kind::Text, Cp437Glyph(cell.character), cell.foreground, cell.background};
    }
  }
  layout.scale = {static_cast<double>(picture.virtualWidth) / area.columns,
                  static_cast<double>(picture.virtualHeight) / area.rows};
}

}  // namespace

// Compares the nearest cube colour with the nearest of the 24 greys (8, 18, ... 238) and keeps the
// cube on a tie. Grey 128 has cube value 135 at distance 147, but grey step 12 is exactly 128, so
// the result is 244. White is exact in the cube and gives 231.
int Nearest256(Colour colour) {
  const int r = CubeLevel(colour.r), g = CubeLevel(colour.g), b = CubeLevel(colour.b);
  const int cubeDistance =
      Distance(colour, kCubeValues[static_cast<std::size_t>(r)],
               kCubeValues[static_cast<std::size_t>(g)], kCubeValues[static_cast<std::size_t>(b)]);
  const int average = (colour.r + colour.g + colour.b) / 3;
  const int grey = std::clamp((average - 3) / 10, 0, 23);
  const int greyValue = 8 + 10 * grey;
  if (Distance(colour, greyValue, greyValue, greyValue) < cubeDistance) return 232 + grey;
  return 16 + 36 * r + 6 * g + b;
}

// Fits a 4:3 picture into cells taken as twice as high as wide, so the width is 8/3 of the height,
// rounded to the nearest cell. 80 x 24 gives height 24, width 193 / 3 = 64 and column 8. Fewer
// than 3 columns leave no height, and the area is empty.
Area FitPicture(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  const int height = std::min(rows, 3 * columns / 8);
  if (height == 0) return {};
  const int width = std::min(columns, (8 * height + 1) / 3);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

Area PlaceText(int columns, int rows, int textColumns, int textRows) {
  const int width = std::clamp(textColumns, 0, std::max(0, columns));
  const int height = std::clamp(textRows, 0, std::max(0, rows));
  return {(std::max(0, columns) - width) / 2, (std::max(0, rows) - height) / 2, width, height};
}

// Each sample takes the most frequent attribute other than the background among its pixels, so a
// thin line survives shrinking: one drawn pixel among seven background ones wins. On a tie the
// attribute that reaches the count first is kept.
std::vector<uint8_t> SamplePicture(std::span<const uint8_t> pixels, int width, int height,
                                   int columns, int rows) {
  std::vector<uint8_t> samples(static_cast<std::size_t>(std::max(0, columns) * std::max(0, rows)),
                               0);
  // Too few pixels for the stated size give a picture that is all background, before anything is
  // read.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width * height))
    return samples;
  // The pixel span [first, last) each sample covers, never empty.
  const auto span = [](int index, int samplesCount, int size) {
    // The product is taken in 64 bits so that it cannot overflow. Shrinking 320 pixels to 128
    // samples gives sample 1 the pixels 2 to 4; when enlarging, several samples share one pixel.
    const int first = static_cast<int>(static_cast<int64_t>(index) * size / samplesCount);
    const int last = static_cast<int>(static_cast<int64_t>(index + 1) * size / samplesCount);
    return std::pair<int, int>{first, std::max(first + 1, last)};
  };
  std::array<uint32_t, 256> counts{};
  std::vector<uint8_t> seen;
  for (int sy = 0; sy < rows; ++sy) {
    const auto [y0, y1] = span(sy, rows, height);
    for (int sx = 0; sx < columns; ++sx) {
      const auto [x0, x1] = span(sx, columns, width);
      uint8_t best = kBackground;
      uint32_t bestCount = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const uint8_t attribute = pixels[static_cast<std::size_t>(y * width + x)];
          uint32_t& count = counts[attribute];
          // This must come before the increment: a count of zero is what marks an attribute as new
          // to this sample. The list lets the reset below touch only the counts used, not all 256.
          if (count == 0) seen.push_back(attribute);
          if (++count > bestCount && attribute != kBackground) {
            bestCount = count;
            best = attribute;
          }
        }
      }
      for (uint8_t attribute : seen) counts[attribute] = 0;
      seen.clear();
      samples[static_cast<std::size_t>(sy * columns + sx)] = best;
    }
  }
  return samples;
}

// The layout holds attributes, not colours, so it stays usable through palette steps and blinking;
// only Colourise has to run again for those.
Layout LayOut(const DisplayCopy& picture, int columns, int rows, TerminalCells kind) {
  Layout layout;
  layout.columns = std::max(0, columns);
  layout.rows = std::max(0, rows);
  layout.kind = kind;
  layout.cells.assign(static_cast<std::size_t>(layout.columns * layout.rows), SourceCell{});
  if (picture.mode == 0) {
    LayOutText(picture, layout);
  } else {
    LayOutGraphics(picture, layout);
  }
  return layout;
}

// Text mode blinks through the character's colour number, graphics through the second palette,
// matching the two ways Colourise draws the off phase.
bool Blinks(const DisplayCopy& picture) {
  if (picture.mode == 0) {
    return std::any_of(picture.text.begin(), picture.text.end(),
                       [](const screen::TextCell& cell) { return cell.foreground >= 16; });
  }
  return picture.colours != picture.blinkColours;
}

std::vector<Cell> Colourise(const Layout& layout, const DisplayCopy& picture, bool blinkOff) {
  std::vector<Cell> cells(layout.cells.size(), Cell{U' ', kBlack, kBlack});
  const bool text = picture.mode == 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const SourceCell& source = layout.cells[i];
    switch (source.kind) {
      case SourceCell::Kind::Blank: break;
      case SourceCell::Kind::Picture:
        if (layout.kind == TerminalCells::Halves) {
          cells[i] = {source.character, AttributeColour(picture, source.upper, blinkOff),
                      AttributeColour(picture, source.lower, blinkOff)};
        } else {
          cells[i] = FinerCell(source, layout.kind, picture, blinkOff);
        }
        break;
      case SourceCell::Kind::Text:
        if (text) {
          // Text colours 16-31 are 0-15 blinking: in the off phase the character disappears.
          const auto foreground = static_cast<uint8_t>(source.upper & 15);
          const auto background = static_cast<uint8_t>(source.lower & 7);
          // A character of colour 20 shows in colour 4, and in the off phase in its background's
          // colour. The normal palette is used in both phases, since hiding the character already
          // does the blinking.
          const bool hidden = blinkOff && source.upper >= 16;
          cells[i] = {source.character,
                      AttributeColour(picture, hidden ? background : foreground, false),
                      AttributeColour(picture, background, false)};
        } else {
          cells[i] = {source.character, AttributeColour(picture, source.upper, blinkOff),
                      AttributeColour(picture, source.lower, blinkOff)};
        }
        break;
    }
  }
  return cells;
}

// Returns the bytes for the cells that differ from `written` and updates `written` to match, so
// the caller must send all of them or the record no longer describes the terminal.
std::string BuildUpdate(const std::vector<Cell>& next, std::vector<Cell>& written, int columns,
                        ColourDepth depth) {
  std::string out;
  // CellOutput::Forget empties `written`, so the next update starts here with each cell unknown.
  if (written.size() != next.size()) written.assign(next.size(), kUnknownCell);
  if (columns <= 0) return out;
  int cursorRow = -1, cursorColumn = -1;  // unknown until the first move
  bool colourKnown = false;
  Colour foreground, background;
  for (std::size_t i = 0; i < next.size(); ++i) {
    const Cell& cell = next[i];
    if (cell == written[i]) continue;
    const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
    // Writing a character advances the cursor, so a run of changed neighbours needs one move, at
    // its start. Terminal positions count from 1.
    if (row != cursorRow || column != cursorColumn) {
      out += "\x1b[";
      AppendNumber(out, row + 1);
      out += ';';
      AppendNumber(out, column + 1);
      out += 'H';
    }
    const bool newForeground = !colourKnown || cell.foreground != foreground;
    const bool newBackground = !colourKnown || cell.background != background;
    if (newForeground || newBackground) {
      // The first colour sequence of an update also resets attributes left from before, and
      // therefore sets both colours; later ones name only what changed.
      out += colourKnown ? "\x1b[" : "\x1b[0;";
      if (newForeground) AppendColour(out, true, cell.foreground, depth);
      if (newForeground && newBackground) out += ';';
      if (newBackground) AppendColour(out, false, cell.background, depth);
      out += 'm';
      foreground = cell.foreground;
      background = cell.background;
      colourKnown = true;
    }
    AppendUtf8(out, cell.character);
    cursorRow = row;
    // Relies on each character taking exactly one terminal column.
    cursorColumn = column + 1;
    if (cursorColumn >= columns) cursorRow = -1;  // without autowrap the cursor stays put
    written[i] = cell;
  }
  return out;
}

// CellOutput::Draw appends this after the cells, because drawing them leaves the cursor at the
// last cell written.
std::string CursorCommand(const Layout& layout) {
  if (!layout.cursorShown) return "\x1b[?25l";
  std::string out = "\x1b[";
  AppendNumber(out, layout.cursorRow + 1);
  out += ';';
  AppendNumber(out, layout.cursorColumn + 1);
  out += "H\x1b[?25h";
  return out;
}

}  // namespace host::terminal
