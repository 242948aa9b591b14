// The display as terminal cells: the 4:3 fit, sampling, colours, text, and the update output
// that rewrites only what changed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/headless/headless.hpp"
#include "host/terminal/cells.hpp"
#include "screen/machine.hpp"

namespace host::terminal {
namespace {

// Checks how a copy of the display becomes terminal output. In most tests a hand-built picture
// goes through LayOut, which places and samples it, then Colourise, which turns attributes into
// colours, then BuildUpdate, which returns the escape sequences and characters to send.
// FakeTerminal replays that string, so the tests compare what a terminal would show and which
// cells were rewritten, not the bytes themselves. The vector `written` carries the terminal's
// known content from one BuildUpdate to the next and must stay paired with the same FakeTerminal.
// Smaller tests cover the colour scaling, the 256-colour choice, the 4:3 fit and the sampling
// separately.
constexpr char32_t kHalfBlock = U'\u2580';

// Just enough of a terminal to replay the frontend's output: cursor moves, SGR colours,
// UTF-8 characters; it remembers which cells were written.
struct FakeTerminal {
  int columns, rows;
  // Row by row, so cell (r, c) is at r * columns + c; `touched` uses the same index.
  std::vector<Cell> cells;
  std::vector<bool> touched;
  // Zero-based, unlike the one-based positions in the escape sequences. Position and colours
  // outlive a call of Apply, as they do on a real terminal between writes.
  int row = 0, column = 0;
  Colour foreground, background;
  // These are set and not cleared again, so a false value at the end of a test proves that form of
  // colour never came in the replayed output.
  bool sgr256 = false, sgrTrue = false;

  FakeTerminal(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {
    Clear();
  }
  // Forgets just the marks. Cells, cursor and colours stay, so the next update is replayed over
  // what the terminal already shows.
  void Clear() { touched.assign(cells.size(), false); }
  int Touched() const { return static_cast<int>(std::count(touched.begin(), touched.end(), true)); }
  const Cell& At(int r, int c) const { return cells[static_cast<std::size_t>(r * columns + c)]; }

  // Replays one string from front to back: an escape sequence changes the cursor or the colours,
  // anything else is decoded as one character and stored at the cursor. A failed ASSERT leaves
  // only the function it stands in, so a failure inside Sequence does not stop this loop.
  void Apply(const std::string& out) {
    std::size_t i = 0;
    while (i < out.size()) {
      if (out[i] == '\x1b') {
        ASSERT_LT(i + 1, out.size());
        ASSERT_EQ(out[i + 1], '[');
        // Parameters run up to the final byte, the first in 0x40 to 0x7E. For "\x1b[5;15H" the H
        // is at offset 6, so Sequence gets the four characters "5;15" and 'H'.
        std::size_t end = i + 2;
        while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e)) ++end;
        ASSERT_LT(end, out.size());
        Sequence(out.substr(i + 2, end - i - 2), out[end]);
        i = end + 1;
        continue;
      }
      // UTF-8
      const auto lead = static_cast<unsigned char>(out[i]);
      int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The shift leaves the lead byte's payload bits: for three bytes 0x7F >> 3 is 0x0F. The half
      // block E2 96 80 starts as 2, becomes 0x96 and then 0x2580.
      char32_t value = length == 1 ? lead : (lead & (0x7F >> length));
      for (int k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
      i += static_cast<std::size_t>(length);
      // Writing outside the grid fails the test, which catches a cursor move that is off the
      // screen.
      ASSERT_LT(row, rows);
      ASSERT_LT(column, columns);
      const auto index = static_cast<std::size_t>(row * columns + column);
      cells[index] = {value, foreground, background};
      touched[index] = true;
      // At the right edge the cursor stays put, so output that relies on wrapping would overwrite
      // the last cell. The update has to move the cursor to begin another row.
      if (column < columns - 1) ++column;  // no autowrap
    }
  }

  // Handles cursor position (H) and colours (m); other final bytes change nothing here, so showing
  // or hiding the cursor passes without effect.
  void Sequence(const std::string& parameters, char final) {
    std::vector<int> numbers;
    std::string current;
    // The added semicolon closes the last number, so "5;15" gives 5 and 15. An empty parameter
    // counts as 0, which makes a bare "\x1b[m" a reset. The '?' of private sequences is skipped
    // because stoi could not read it.
    for (char c : parameters + ";") {
      if (c == ';') {
        numbers.push_back(current.empty() ? 0 : std::stoi(current));
        current.clear();
      } else if (c != '?') {
        current += c;
      }
    }
    if (final == 'H') {
      // Both numbers have to be present: `at` throws if the column is left out, which fails the
      // test.
      row = numbers.at(0) - 1;
      column = numbers.at(1) - 1;
    } else if (final == 'm') {
      // One sequence can set several things, so k also steps over the arguments of a colour. In
      // "38;2;255;0;0;48;2;0;0;0" the foreground moves k from 0 to 4, and the loop's own step
      // brings it to the 48.
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        const int n = numbers[k];
        if (n == 0) {
          foreground = background = {};
        } else if (n == 38 || n == 48) {
          Colour colour;
          if (numbers.at(k + 1) == 2) {
            colour = {static_cast<uint8_t>(numbers.at(k + 2)),
                      static_cast<uint8_t>(numbers.at(k + 3)),
                      static_cast<uint8_t>(numbers.at(k + 4))};
            sgrTrue = true;
            k += 4;
          } else {
            ASSERT_EQ(numbers.at(k + 1), 5);
            // The index itself is stored, not the colour it stands for, so in this mode the red
            // component has to be compared with a palette index.
            colour = {static_cast<uint8_t>(numbers.at(k + 2)), 0, 0};  // index kept in red
            sgr256 = true;
            k += 2;
          }
          (n == 38 ? foreground : background) = colour;
        }
      }
    }
  }
};

TEST(TerminalCells, ColoursScaleSixBitsToEight) {
  EXPECT_EQ(host::EightBitColour({0, 0, 0}), (Colour{0, 0, 0}));
  // 63 becomes 255, so 21, a third of it, becomes 85 and 42 becomes 170.
  EXPECT_EQ(host::EightBitColour({42, 21, 0}), (Colour{170, 85, 0}));
  EXPECT_EQ(host::EightBitColour({21, 21, 63}), (Colour{85, 85, 255}));
  EXPECT_EQ(host::EightBitColour({63, 63, 63}), (Colour{255, 255, 255}));
  // Values that do not divide evenly go to the nearest whole number: 31 * 255 / 63 is about 125.48
  // and gives 125, 32 gives about 129.52 and so 130. Cutting off the fraction would give 129.
  EXPECT_EQ(host::EightBitColour({31, 32, 1}), (Colour{125, 130, 4}));
}

TEST(TerminalCells, MachineTextColoursAreTheRgbiValues) {
  HeadlessHost host;
  screen::PowerOn({}, host);
  const screen::Display display = screen::Snapshot();
  // Bits 4, 2 and 1 add 170 to red, green and blue, and bit 8 adds 85 to all three. Colour 6 is
  // the exception: its green is 85, which makes it brown instead of dark yellow.
  const std::map<int, Colour> expected = {
      {0, {0, 0, 0}},    {1, {0, 0, 170}},   {6, {170, 85, 0}},    {7, {170, 170, 170}},
      {8, {85, 85, 85}}, {9, {85, 85, 255}}, {14, {255, 255, 85}}, {15, {255, 255, 255}}};
  for (const auto& [colour, rgb] : expected)
    EXPECT_EQ(host::EightBitColour(display.colours[static_cast<std::size_t>(colour)]), rgb)
        << colour;
}

TEST(TerminalCells, Nearest256PicksCubeOrGrey) {
  // Black is taken from the colour cube, which starts at 16. Indices 0 to 15 are avoided because
  // users can set those colours in their terminal.
  EXPECT_EQ(Nearest256({0, 0, 0}), 16);
  EXPECT_EQ(Nearest256({255, 255, 255}), 231);
  EXPECT_EQ(Nearest256({255, 0, 0}), 196);
  // An exact cube colour. The levels are 0, 95, 135, 175, 215 and 255, so this is 16 + 36 * 1 + 6
  // * 2 + 3 = 67.
  EXPECT_EQ(Nearest256({95, 135, 175}), 67);
  // The grey ramp is 8 + 10 * n from index 232 on, so 128 is exactly n = 12.
  EXPECT_EQ(Nearest256({128, 128, 128}), 244);
  // Nearest levels are 175, 95 and 0, which gives 16 + 36 * 3 + 6 * 1 = 130.
  EXPECT_EQ(Nearest256({170, 85, 0}), 130);
  // The top of the grey ramp is 255 (238); nearer white the cube's white is nearer.
  EXPECT_EQ(Nearest256({238, 238, 238}), 255);
  // 245 is 7 away from the grey 238 and 10 from white; 250 in the next check is 12 and 5 away, so
  // the choice changes between them.
  EXPECT_EQ(Nearest256({245, 245, 245}), 255);
  EXPECT_EQ(Nearest256({250, 250, 250}), 231);
  EXPECT_EQ(Nearest256({8, 8, 8}), 232);
  // Sweeps greys, and blends towards blue and red, to show that the result stays in the cube and
  // the ramp.
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<uint8_t>(v);
    for (const Colour colour : {Colour{c, c, c}, Colour{c, c, 255}, Colour{255, c, c}}) {
      const int index = Nearest256(colour);
      EXPECT_TRUE(index >= 16 && index <= 255) << v << ": " << index;
    }
  }
}

TEST(TerminalCells, PictureFitsFourByThree) {
  struct Fit {
    int columns, rows;
    Area area;
  };
  // Columns are rows * 8 / 3 when the height limits: 50 rows give 133, and (160 - 133) / 2 leaves
  // 13 free on the left. When the width limits, 40 columns give 15 rows and (50 - 15) / 2 puts
  // them at row 17. Odd leftovers round down, so the extra cell is on the right or at the bottom.
  const std::vector<Fit> fits = {
      {160, 50, {13, 0, 133, 50}},  // rows limit
      {80, 24, {8, 0, 64, 24}},
      {80, 25, {6, 0, 67, 25}},
      {200, 40, {46, 0, 107, 40}},
      {40, 50, {0, 17, 40, 15}},  // columns limit
      {100, 100, {0, 31, 99, 37}},
      {8, 3, {0, 0, 8, 3}},
      {1, 1, {}},  // too small for any picture
      {0, 0, {}},
  };
  for (const Fit& fit : fits) {
    const Area area = FitPicture(fit.columns, fit.rows);
    EXPECT_EQ(area, fit.area) << fit.columns << "x" << fit.rows;
    EXPECT_LE(area.column + area.columns, fit.columns);
    EXPECT_LE(area.row + area.rows, std::max(fit.rows, 0));
    // An empty area has no proportions to check.
    if (area.rows > 0) {
      // One cell is about twice as tall as wide: columns : 2·rows within a column of 4 : 3.
      EXPECT_NEAR(area.columns, 8.0 * area.rows / 3.0, 1.0) << fit.columns << "x" << fit.rows;
    }
  }
}

TEST(TerminalCells, EveryGraphicsModeFillsTheSameArea) {
  struct ModeSize {
    int16_t mode, width, height;
  };
  for (const ModeSize m : {ModeSize{1, 320, 200}, ModeSize{3, 720, 348}, ModeSize{9, 640, 350},
                           ModeSize{12, 640, 480}, ModeSize{13, 320, 200}}) {
    DisplayCopy picture;
    picture.mode = m.mode;
    picture.width = m.width;
    picture.height = m.height;
    // Left half attribute 1, right half 2, bottom quarter 3.
    picture.pixels.resize(static_cast<std::size_t>(m.width * m.height));
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        picture.pixels[static_cast<std::size_t>(y * m.width + x)] =
            static_cast<uint8_t>(y >= m.height * 3 / 4 ? 3
                                 : x < m.width / 2     ? 1
                                                       : 2);
    picture.textColumns = static_cast<int16_t>(m.width / 8);
    picture.textRows = 25;
    // Blank text cells, so no character covers the picture and the samples below come from the
    // pixels.
    picture.text.assign(static_cast<std::size_t>(picture.textColumns * picture.textRows), {});
    const Layout layout = LayOut(picture, 160, 50);
    SCOPED_TRACE(m.mode);
    EXPECT_EQ(layout.area, (Area{13, 0, 133, 50}));
    const auto at = [&](int r, int c) {
      return layout.cells[static_cast<std::size_t>(r * 160 + c)];
    };
    // The area covers columns 13 to 145, so 12 and 146 are the first cells outside it on either
    // side.
    EXPECT_EQ(at(0, 12).kind, SourceCell::Kind::Blank);
    EXPECT_EQ(at(0, 13).kind, SourceCell::Kind::Picture);
    EXPECT_EQ(at(0, 13).character, kHalfBlock);
    // A half block shows two samples, `upper` and `lower`. Row 0 tests the left and right halves,
    // and row 49 lies in the bottom quarter, where attribute 3 spans both.
    EXPECT_EQ(at(0, 13).upper, 1);
    EXPECT_EQ(at(0, 145).upper, 2);
    EXPECT_EQ(at(49, 13).lower, 3);
    EXPECT_EQ(at(49, 145).lower, 3);
    EXPECT_EQ(at(0, 146).kind, SourceCell::Kind::Blank);
    // The same 640 is expected for pictures 320 and 720 pixels wide, so the scale must not follow
    // the picture's own width.
    EXPECT_DOUBLE_EQ(layout.scale.perColumn, 640.0 / 133);
  }
}

TEST(TerminalCells, SamplingTakesTheMostFrequentAttribute) {
  // 4 × 4 to 2 × 2: each sample covers a 2 × 2 block.
  const std::vector<uint8_t> pixels = {
      5, 5, 1, 2,  //
      0, 5, 3, 4,  //
      7, 7, 9, 9,  //
      8, 7, 9, 6,  //
  };
  // The top left block holds 5 three times and 0 once, so 5 wins. The top right holds 1, 2, 3 and
  // 4 once each, and the first in reading order is kept.
  EXPECT_EQ(SamplePicture(pixels, 4, 4, 2, 2),
            (std::vector<uint8_t>{5, 1, 7, 9}));  // 1: first of a tie
  // Up: 2 × 1 to 4 × 2 repeats each pixel.
  EXPECT_EQ(SamplePicture(std::vector<uint8_t>{1, 2}, 2, 1, 4, 2),
            (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2}));
  // A thin line of the background loses against the area around it...
  std::vector<uint8_t> framed(64, 4);
  // Row 3 lies in the upper two 4 × 4 blocks and gives each four pixels of 0 against twelve of 4.
  for (int x = 0; x < 8; ++x) framed[static_cast<std::size_t>(3 * 8 + x)] = 0;
  EXPECT_EQ(SamplePicture(framed, 8, 8, 2, 2), (std::vector<uint8_t>{4, 4, 4, 4}));
  // ...but a thin line drawn on the background stays.
  std::vector<uint8_t> lined(64, 0);
  for (int x = 0; x < 8; ++x) lined[static_cast<std::size_t>(3 * 8 + x)] = 1;
  lined[6 * 8 + 6] = 2;
  // Attribute 0 gives way even when it is the majority: the upper blocks have twelve 0s and four
  // 1s and yield 1, and the single 2 beats fifteen 0s at the bottom right. Only the bottom left
  // block, which holds nothing else, stays 0.
  EXPECT_EQ(SamplePicture(lined, 8, 8, 2, 2), (std::vector<uint8_t>{1, 1, 0, 2}));
  // The background wins nothing against a minority: the most frequent other attribute does.
  EXPECT_EQ(SamplePicture(std::vector<uint8_t>{0, 0, 3, 0, 0, 2, 2, 0, 0}, 3, 3, 1, 1),
            (std::vector<uint8_t>{2}));
}

// A picture of 8 × 6 pixels on an 8 × 3 terminal: one pixel per sub-cell.
DisplayCopy SmallPicture() {
  DisplayCopy picture;
  picture.mode = 13;
  picture.width = 8;
  picture.height = 6;
  picture.pixels = {
      1, 1, 2, 2, 3, 3, 0, 0,  //
      1, 1, 2, 2, 3, 3, 0, 0,  //
      2, 2, 2, 2, 1, 1, 1, 1,  //
      0, 0, 0, 0, 1, 1, 1, 1,  //
      4, 4, 4, 4, 4, 4, 4, 4,  //
      4, 4, 4, 4, 4, 4, 4, 2,  //
  };
  // Attribute a becomes a grey of level a % 64, so the attributes used in the pixels have
  // different colours. Both palettes are equal, so nothing blinks until a test changes one.
  for (int a = 0; a < 256; ++a) {
    const auto v = static_cast<uint8_t>(a % 64);
    picture.colours[static_cast<std::size_t>(a)] =
        picture.blinkColours[static_cast<std::size_t>(a)] = {v, v, v};
  }
  picture.textColumns = 1;
  picture.textRows = 1;
  // One blank text cell keeps the text layer from drawing over the pixels.
  picture.text = {screen::TextCell{}};
  return picture;
}

TEST(TerminalCells, PaletteStepRewritesOnlyCellsOfTheChangedAttribute) {
  DisplayCopy picture = SmallPicture();
  const Layout layout = LayOut(picture, 8, 3);
  ASSERT_EQ(layout.area, (Area{0, 0, 8, 3}));
  FakeTerminal terminal(8, 3);
  // Empty means the terminal's content is unknown, so the first BuildUpdate writes the full grid
  // and fills this in.
  std::vector<Cell> written;
  terminal.Apply(
      BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::TrueColour));
  EXPECT_EQ(terminal.Touched(), 24);  // the first update writes everything
  EXPECT_TRUE(terminal.sgrTrue);
  EXPECT_EQ(terminal.At(0, 0),
            (Cell{kHalfBlock, host::EightBitColour({1, 1, 1}), host::EightBitColour({1, 1, 1})}));
  // Terminal row 1 shows pixel rows 2 and 3: attribute 2 is the upper half, drawn as foreground,
  // and 0 the lower, drawn as background.
  EXPECT_EQ(terminal.At(1, 0),
            (Cell{kHalfBlock, host::EightBitColour({2, 2, 2}), host::EightBitColour({0, 0, 0})}));

  // Nothing changed: nothing to write.
  EXPECT_EQ(BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::TrueColour),
            "");

  // Attribute 2 changes colour: exactly the cells with a pixel of attribute 2 are written.
  picture.colours[2] = {63, 0, 0};
  // The layout is used again as it stands, because it holds attributes and not colours. A palette
  // change needs just Colourise and BuildUpdate.
  terminal.Clear();
  terminal.Apply(
      BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::TrueColour));
  const std::vector<std::pair<int, int>> changed = {{0, 2}, {0, 3}, {1, 0}, {1, 1},
                                                    {1, 2}, {1, 3}, {2, 7}};
  // The count together with the loop below proves that exactly these cells were written, with none
  // missing and none extra.
  EXPECT_EQ(terminal.Touched(), static_cast<int>(changed.size()));
  for (const auto& [r, c] : changed)
    EXPECT_TRUE(terminal.touched[static_cast<std::size_t>(r * 8 + c)]) << r << "," << c;
  EXPECT_EQ(terminal.At(2, 7),
            (Cell{kHalfBlock, host::EightBitColour({4, 4, 4}), Colour{255, 0, 0}}));
  EXPECT_EQ(terminal.At(0, 2).foreground, (Colour{255, 0, 0}));
  EXPECT_EQ(terminal.At(0, 4),
            (Cell{kHalfBlock, host::EightBitColour({3, 3, 3}), host::EightBitColour({3, 3, 3})}));

  // The terminal shows what a full redraw would.
  std::vector<Cell> unknown;
  // A second terminal starts empty and takes a full update. Equal cells show that the partial
  // update left no old colour behind.
  FakeTerminal fresh(8, 3);
  fresh.Apply(BuildUpdate(Colourise(layout, picture, false), unknown, 8, ColourDepth::TrueColour));
  EXPECT_EQ(terminal.cells, fresh.cells);
}

TEST(TerminalCells, PaletteFallbackUses256ColourIndices) {
  const DisplayCopy picture = SmallPicture();
  const Layout layout = LayOut(picture, 8, 3);
  std::vector<Cell> written;
  FakeTerminal terminal(8, 3);
  terminal.Apply(
      BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::Palette256));
  EXPECT_TRUE(terminal.sgr256);
  EXPECT_FALSE(terminal.sgrTrue);
  // Terminal row 2 holds attribute 4 in both halves. FakeTerminal keeps the index in red, hence
  // the comparison with Nearest256.
  EXPECT_EQ(terminal.At(2, 0).foreground.r, Nearest256(host::EightBitColour({4, 4, 4})));
}

TEST(TerminalCells, TextScreenShowsCharactersColoursAndCursor) {
  DisplayCopy picture;
  picture.mode = 0;
  picture.textColumns = 80;
  picture.textRows = 25;
  picture.text.assign(80 * 25, screen::TextCell{});
  picture.text[0] = {'H', 14, 1};
  picture.text[1] = {0xC9, 7, 0};       // a box corner
  // A foreground of 16 or more blinks; the colour is what remains after taking off 16, here 12.
  picture.text[2] = {'*', 16 + 12, 0};  // blinking light red
  picture.text[80 * 24 + 79] = {0x82, 7, 0};
  for (int a = 0; a < 16; ++a) {
    const auto i = static_cast<std::size_t>(a);
    picture.colours[i] = {static_cast<uint8_t>(42 * ((a >> 2) & 1) + 21 * (a >> 3)),
                          static_cast<uint8_t>(42 * ((a >> 1) & 1) + 21 * (a >> 3)),
                          static_cast<uint8_t>(42 * (a & 1) + 21 * (a >> 3))};
  }
  // With equal palettes the only source of blinking is the '*' cell, so the Blinks check below
  // depends on the text alone.
  picture.blinkColours = picture.colours;
  picture.cursorRow = 3;
  picture.cursorColumn = 5;
  picture.virtualWidth = 640;
  picture.virtualHeight = 200;
  const Layout layout = LayOut(picture, 100, 30);
  // The terminal is large enough for one cell per character, so the text is centred without
  // scaling: (100 - 80) / 2 = 10 and (30 - 25) / 2 = 2, rounded down.
  EXPECT_EQ(layout.area, (Area{10, 2, 80, 25}));
  // 640 / 80 and 200 / 25: the virtual size divided by the cells shown.
  EXPECT_DOUBLE_EQ(layout.scale.perColumn, 8);
  EXPECT_DOUBLE_EQ(layout.scale.perRow, 8);
  // The picture's cursor is one-based like the sequence, so the area's offset is simply added: row
  // 2 + 3 = 5, column 10 + 5 = 15.
  EXPECT_EQ(CursorCommand(layout), "\x1b[5;15H\x1b[?25h");
  EXPECT_TRUE(Blinks(picture));

  const auto cell = [&](const std::vector<Cell>& cells, int r, int c) {
    return cells[static_cast<std::size_t>(r * 100 + c)];
  };
  const std::vector<Cell> on = Colourise(layout, picture, false);
  EXPECT_EQ(cell(on, 2, 10), (Cell{U'H', {255, 255, 85}, {0, 0, 170}}));
  EXPECT_EQ(cell(on, 2, 11).character, U'\u2554');
  EXPECT_EQ(cell(on, 2, 12), (Cell{U'*', {255, 85, 85}, {0, 0, 0}}));
  EXPECT_EQ(cell(on, 26, 89).character, U'\u00E9');
  EXPECT_EQ(cell(on, 0, 0), (Cell{U' ', {}, {}}));
  const std::vector<Cell> off = Colourise(layout, picture, true);
  // In the off phase the character stays in the cell but takes the background colour, which makes
  // it invisible.
  EXPECT_EQ(cell(off, 2, 12).foreground, cell(off, 2, 12).background);  // blinking: gone
  EXPECT_EQ(cell(off, 2, 10), cell(on, 2, 10));                         // the rest stays
}

TEST(TerminalCells, SmallTerminalShowsTheTextRowsUpToTheCursor) {
  DisplayCopy picture;
  picture.mode = 0;
  picture.textColumns = 80;
  picture.textRows = 25;
  picture.text.assign(80 * 25, screen::TextCell{});
  picture.text[80 * 22] = {'C', 7, 0};  // row 23
  // The cursor's row decides which rows are kept: with 20 rows to show, 24 becomes the last one
  // and 24 - 20 + 1 = 5 the first.
  picture.cursorRow = 24;
  picture.cursorColumn = 1;
  const Layout layout = LayOut(picture, 60, 20);
  EXPECT_EQ(layout.area, (Area{0, 0, 60, 20}));
  // Rows 5-24 are shown; row 23 lands on terminal row 19 (0-based 18).
  EXPECT_EQ(layout.cells[18 * 60].character, U'C');
  EXPECT_TRUE(layout.cursorShown);
  // Zero-based on the terminal: 24 - 5 = 19, the bottom row.
  EXPECT_EQ(layout.cursorRow, 19);
  picture.cursorColumn = 70;  // beyond the shown columns
  EXPECT_EQ(CursorCommand(LayOut(picture, 60, 20)), "\x1b[?25l");
}

TEST(TerminalCells, TextOverGraphicsIsDrawnAsCharacters) {
  DisplayCopy picture = SmallPicture();
  picture.textColumns = 4;
  picture.textRows = 3;
  picture.text.assign(12, screen::TextCell{});
  picture.text[4 + 2] = {'A', 3, 0};  // row 2, column 3 of the grid
  const Layout layout = LayOut(picture, 8, 3);
  // Four text columns over eight terminal columns make each two wide, so the third one starts at
  // terminal column 4.
  const SourceCell& source = layout.cells[1 * 8 + 4];
  EXPECT_EQ(source.kind, SourceCell::Kind::Text);
  EXPECT_EQ(source.character, U'A');
  const std::vector<Cell> cells = Colourise(layout, picture, false);
  // The character brings its own background 0; the pixels below it have attribute 1 and do not
  // show through.
  EXPECT_EQ(cells[1 * 8 + 4],
            (Cell{U'A', host::EightBitColour({3, 3, 3}), host::EightBitColour({0, 0, 0})}));
  // The character takes one terminal cell; the second cell of its text column still shows the
  // picture.
  EXPECT_EQ(cells[1 * 8 + 5].character, kHalfBlock);
  EXPECT_EQ(CursorCommand(layout), "\x1b[?25l");
}

TEST(TerminalCells, BlinkingGraphicsColoursShowTheirOffPhase) {
  DisplayCopy picture = SmallPicture();
  EXPECT_FALSE(Blinks(picture));
  picture.blinkColours[3] = {0, 0, 0};
  EXPECT_TRUE(Blinks(picture));
  const Layout layout = LayOut(picture, 8, 3);
  // Cell 4 of the top row has attribute 3 in both halves, so it follows that attribute's second
  // palette in the off phase.
  EXPECT_EQ(Colourise(layout, picture, true)[4].foreground, (Colour{0, 0, 0}));
  EXPECT_EQ(Colourise(layout, picture, false)[4].foreground, host::EightBitColour({3, 3, 3}));
}

// A picture of 8 × 3 cells of `kind` on an 8 × 3 terminal, one pixel per part of a cell: the
// pixels of each cell's pattern (bit 0 its top left, row by row) in attribute 1, the others 0.
DisplayCopy PatternPicture(TerminalCells kind, const std::vector<unsigned>& patterns) {
  const CellShape shape = ShapeOf(kind);
  DisplayCopy picture = SmallPicture();
  picture.width = static_cast<int16_t>(8 * shape.across);
  picture.height = static_cast<int16_t>(3 * shape.down);
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Needs 24 patterns, one per terminal cell. With sextants, pixel (3, 4) belongs to cell 1 *
      // 8 + 1 = 9 and is bit (4 % 3) * 2 + 1 = 3 of its pattern.
      const unsigned pattern =
          patterns[static_cast<std::size_t>((y / shape.down) * 8 + x / shape.across)];
      const int bit = (y % shape.down) * shape.across + x % shape.across;
      picture.pixels[static_cast<std::size_t>(y * picture.width + x)] =
          static_cast<uint8_t>((pattern >> bit) & 1U);
    }
  }
  picture.colours[1] = {63, 63, 63};
  return picture;
}

TEST(TerminalCells, FinerCellsDrawEachCellsPattern) {
  constexpr Colour kWhite{255, 255, 255};
  const Colour black = host::EightBitColour({0, 0, 0});
  struct Case {
    TerminalCells kind;
    unsigned topLeft, leftColumn, all, allButLast;
    char32_t topLeftCharacter, lastCharacter;
  };
  for (const Case& c :
       {Case{TerminalCells::Quadrants, 0b0001, 0b0101, 0b1111, 0b0111, U'\u2598', U'\u2597'},
        Case{TerminalCells::Sextants, 0b000001, 0b010101, 0b111111, 0b011111, U'\U0001FB00',
             U'\U0001FB1E'}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::vector<unsigned> patterns(24, 0);
    // One white part against a black majority: black is the background, and the character marks
    // the white part.
    patterns[0] = c.topLeft;
    patterns[1] = c.leftColumn;
    patterns[2] = c.all;
    patterns[3] = c.allButLast;
    // In quadrants this is a tie whose first part is black, in sextants a white minority. Both
    // make black the background, so the character keeps the pattern 0b0110.
    patterns[8 + 5] = 0b0110;  // on the second row: a diagonal pair
    const DisplayCopy picture = PatternPicture(c.kind, patterns);
    const Layout layout = LayOut(picture, 8, 3, c.kind);
    ASSERT_EQ(layout.area, (Area{0, 0, 8, 3}));
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.cells[0].pixels[0], 1);
    EXPECT_EQ(layout.cells[0].pixels[1], 0);
    const std::vector<Cell> cells = Colourise(layout, picture, false);
    EXPECT_EQ(cells[0], (Cell{c.topLeftCharacter, kWhite, black}));
    // Half the parts each: the first part's white is the background, black on the right.
    EXPECT_EQ(cells[1], (Cell{U'\u2590', black, kWhite}));
    EXPECT_EQ(cells[2], (Cell{U' ', kWhite, kWhite}));  // one colour: a space on it
    // More white than black: white is the background, the one black part the foreground.
    EXPECT_EQ(cells[3], (Cell{c.lastCharacter, black, kWhite}));
    EXPECT_EQ(cells[8 + 5].character, BlockCharacter(c.kind, 0b0110));
    EXPECT_EQ(cells[4], (Cell{U' ', black, black}));
  }
}

TEST(TerminalCells, FinerCellsFillTheSameAreaAndSampleFinerPixels) {
  DisplayCopy picture = SmallPicture();  // 8 × 6: each half block one pixel, each part shared
  for (const TerminalCells kind : {TerminalCells::Quadrants, TerminalCells::Sextants}) {
    const Layout layout = LayOut(picture, 8, 3, kind);
    // Finer parts change what is sampled inside a cell, not where the picture lies, so area and
    // scale must match those of half blocks.
    EXPECT_EQ(layout.area, LayOut(picture, 8, 3).area);
    EXPECT_EQ(layout.scale.perColumn, LayOut(picture, 8, 3).scale.perColumn);
  }
  // In quadrants the 8 pixels across are 16 parts: cell c shows pixel c in both its columns,
  // and cell row r the pixel rows 2r and 2r + 1.
  const Layout quadrants = LayOut(picture, 8, 3, TerminalCells::Quadrants);
  EXPECT_EQ(quadrants.cells[1].pixels[0], 1);      // cell 1: pixel 1 of row 0
  EXPECT_EQ(quadrants.cells[2].pixels[0], 2);      // cell 2: pixel 2 of row 0
  // Cell row 1 covers pixel rows 2 and 3, and pixels[2] is its lower left part.
  EXPECT_EQ(quadrants.cells[8 + 2].pixels[2], 0);  // row 3, pixel 2
}

TEST(TerminalCells, FinerPaletteStepRewritesOnlyCellsOfTheChangedAttribute) {
  for (const TerminalCells kind : {TerminalCells::Quadrants, TerminalCells::Sextants}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::vector<unsigned> patterns(24, 0);
    // Attribute 1 appears in these three cells and nowhere else, so changing its colour may
    // rewrite just them.
    patterns[0] = 0b0001;
    patterns[9] = 0b0110;
    patterns[23] = 0b0011;
    DisplayCopy picture = PatternPicture(kind, patterns);
    const Layout layout = LayOut(picture, 8, 3, kind);
    std::vector<Cell> written;
    FakeTerminal terminal(8, 3);
    terminal.Apply(
        BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::TrueColour));
    EXPECT_EQ(terminal.Touched(), 24);
    picture.colours[1] = {63, 0, 0};
    terminal.Clear();
    terminal.Apply(
        BuildUpdate(Colourise(layout, picture, false), written, 8, ColourDepth::TrueColour));
    EXPECT_EQ(terminal.Touched(), 3);
    for (const int index : {0, 9, 23}) {
      EXPECT_TRUE(terminal.touched[static_cast<std::size_t>(index)]) << index;
      const Cell& cell = terminal.cells[static_cast<std::size_t>(index)];
      // The new colour can be on either side. In cell 23 the upper two parts are set: with
      // quadrants that ties and the first part makes it the background, with sextants it is two of
      // six and becomes the foreground.
      EXPECT_TRUE(cell.foreground == (Colour{255, 0, 0}) || cell.background == (Colour{255, 0, 0}));
    }
    std::vector<Cell> unknown;
    FakeTerminal fresh(8, 3);
    fresh.Apply(
        BuildUpdate(Colourise(layout, picture, false), unknown, 8, ColourDepth::TrueColour));
    EXPECT_EQ(terminal.cells, fresh.cells);
  }
}

}  // namespace
}  // namespace host::terminal
