// The window's picture as colour indices: the text screen through the console fonts with its
// colours, blinking and cursor; graphics pixels with printed text over them; palette changes
// that touch only the colour table.
#include "host/kit/picture/composer.hpp"
#include "support/console_fonts.hpp"
#include "support/text_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using host::Composer;

using testing_support::TextScreen;
using testing_support::TheConsoleFonts;

// Counts the indices equal to `index` in the cell at (row, column), 1-based.
int CountInCell(const Composer& frame, int cellWidth, int cellHeight, int row, int column,
                uint8_t index) {
  int count = 0;
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x)
      count +=
          frame.indices()[static_cast<std::size_t>(((row - 1) * cellHeight + y) * frame.width() +
                                                   (column - 1) * cellWidth + x)] == index;
  return count;
}

TEST(TextScreen, DrawsCellsInTheirColoursThroughTheFont) {
  TextScreen text(screen::Adapter::Vga, 80, 25);
  text.At(2, 3) = {'A', 14, 1};
  text.At(2, 4) = {0xC4, 15, 0};  // horizontal line: reaches into the ninth column
  text.display.cursorRow = 10;
  text.display.cursorColumn = 10;
  text.Point();
  Composer frame(TheConsoleFonts());
  frame.Take(text.display);
  frame.Refresh();
  ASSERT_EQ(frame.width(), 720);
  ASSERT_EQ(frame.height(), 400);
  const int letter = CountInCell(frame, 9, 16, 2, 3, 14);
  EXPECT_GT(letter, 10);
  EXPECT_EQ(letter + CountInCell(frame, 9, 16, 2, 3, 1), 9 * 16);  // the rest is background 1
  // Column nine of 'A' is background; of the line character it continues the line.
  int ninthOfLine = 0;
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(frame.indices()[static_cast<std::size_t>((16 + y) * 720 + 2 * 9 + 8)], 1);
    ninthOfLine += frame.indices()[static_cast<std::size_t>((16 + y) * 720 + 3 * 9 + 8)] == 15;
  }
  EXPECT_GT(ninthOfLine, 0);
  // Colours are the display's, scaled from 6 to 8 bits to the nearest (14 is 56.67: 57).
  EXPECT_EQ(frame.colours()[14], (host::Colour8{57, 113, 255}));
  EXPECT_EQ(frame.colours()[1], (host::Colour8{4, 8, 255}));
}

TEST(TextScreen, CursorAndBlinkingTextFollowTheBlinkPhase) {
  TextScreen text(screen::Adapter::Ega, 80, 25);
  text.At(1, 1) = {'X', 16 + 12, 0};  // blinking light red
  text.At(5, 7) = {' ', 7, 0};
  text.display.cursorRow = 5;
  text.display.cursorColumn = 7;
  text.Point();
  Composer frame(TheConsoleFonts());
  frame.Take(text.display);
  frame.Refresh();
  ASSERT_EQ(frame.width(), 640);
  ASSERT_EQ(frame.height(), 350);
  EXPECT_TRUE(frame.Blinks());
  const int shown = CountInCell(frame, 8, 14, 1, 1, 12);
  EXPECT_GT(shown, 10);
  EXPECT_EQ(CountInCell(frame, 8, 14, 5, 7, 7), 2 * 8);  // two underline scan lines
  const uint64_t version = frame.indicesVersion();

  EXPECT_TRUE(frame.SetBlinkVisible(false));
  frame.Refresh();
  EXPECT_NE(frame.indicesVersion(), version);
  EXPECT_EQ(CountInCell(frame, 8, 14, 1, 1, 12), 0);
  EXPECT_EQ(CountInCell(frame, 8, 14, 5, 7, 7), 0);
  EXPECT_FALSE(frame.SetBlinkVisible(false));  // no change, nothing to draw

  EXPECT_TRUE(frame.SetBlinkVisible(true));
  frame.Refresh();
  EXPECT_EQ(CountInCell(frame, 8, 14, 1, 1, 12), shown);
}

TEST(TextScreen, FortyThreeRowsLeaveTheLastScanLinesBlank) {
  TextScreen text(screen::Adapter::Ega, 80, 43);
  for (auto& cell : text.cells) cell = {0xDB, 15, 4};  // full blocks everywhere
  text.display.cursorRow = 50;                         // off the screen: no cursor
  text.Point();
  Composer frame(TheConsoleFonts());
  frame.Take(text.display);
  frame.Refresh();
  ASSERT_EQ(frame.height(), 350);
  const auto indices = frame.indices();
  EXPECT_TRUE(
      std::all_of(indices.begin(), indices.begin() + 344 * 640, [](uint8_t i) { return i == 15; }));
  EXPECT_TRUE(
      std::all_of(indices.begin() + 344 * 640, indices.end(), [](uint8_t i) { return i == 0; }));
}

struct GraphicsScreen {
  std::vector<uint8_t> pixels;
  std::vector<screen::TextCell> cells;
  screen::Display display;

  GraphicsScreen() : pixels(640 * 480, 3), cells(80 * 30) {
    display.mode = 12;
    display.width = 640;
    display.height = 480;
    display.textColumns = 80;
    display.textRows = 30;
    display.colours[3] = {63, 0, 0};
    display.colours[9] = {0, 63, 0};
    Point();
  }
  void Point() {
    display.pixels = pixels;
    display.text = cells;
  }
};

TEST(GraphicsScreen, PrintedTextLiesOverThePicture) {
  GraphicsScreen graphics;
  graphics.cells[0] = {'H', 9, 0};
  graphics.Point();
  Composer frame(TheConsoleFonts());
  frame.Take(graphics.display);
  frame.Refresh();
  ASSERT_EQ(frame.width(), 640);
  const int letter = CountInCell(frame, 8, 16, 1, 1, 9);
  EXPECT_GT(letter, 10);
  EXPECT_EQ(letter + CountInCell(frame, 8, 16, 1, 1, 3), 8 * 16);  // no background drawn
  EXPECT_EQ(CountInCell(frame, 8, 16, 1, 2, 3), 8 * 16);
  EXPECT_FALSE(frame.Blinks());
  EXPECT_EQ(frame.colours()[3], (host::Colour8{255, 0, 0}));
}

TEST(GraphicsScreen, PaletteStepChangesOnlyTheColours) {
  GraphicsScreen graphics;
  Composer frame(TheConsoleFonts());
  frame.Take(graphics.display);
  frame.Refresh();
  const uint64_t indices = frame.indicesVersion(), colours = frame.coloursVersion();

  graphics.display.modeChanged = graphics.display.pixelsChanged = graphics.display.textChanged =
      false;
  graphics.display.paletteChanged = true;
  graphics.display.colours[3] = {0, 0, 63};
  frame.Take(graphics.display);
  frame.Refresh();
  EXPECT_EQ(frame.indicesVersion(), indices);
  EXPECT_EQ(frame.coloursVersion(), colours + 1);
  EXPECT_EQ(frame.colours()[3], (host::Colour8{0, 0, 255}));

  // New pixels without a palette change recompose the indices only.
  graphics.pixels[5] = 7;
  graphics.Point();
  graphics.display.paletteChanged = false;
  graphics.display.pixelsChanged = true;
  frame.Take(graphics.display);
  frame.Refresh();
  EXPECT_EQ(frame.indicesVersion(), indices + 1);
  EXPECT_EQ(frame.coloursVersion(), colours + 1);
  EXPECT_EQ(frame.indices()[5], 7);
}

TEST(GraphicsScreen, MonochromeBlinkingAlternatesTheColourTable) {
  std::vector<uint8_t> pixels(640 * 350, 2);
  screen::Display display;
  display.mode = 10;
  display.width = 640;
  display.height = 350;
  display.textColumns = 80;
  display.textRows = 25;
  std::vector<screen::TextCell> cells(80 * 25);
  display.pixels = pixels;
  display.text = cells;
  display.colours[2] = {42, 42, 42};
  display.blinkColours[2] = {0, 0, 0};
  Composer frame(TheConsoleFonts());
  frame.Take(display);
  frame.Refresh();
  EXPECT_TRUE(frame.Blinks());
  EXPECT_EQ(frame.colours()[2], (host::Colour8{170, 170, 170}));
  const uint64_t indices = frame.indicesVersion();
  EXPECT_TRUE(frame.SetBlinkVisible(false));
  frame.Refresh();
  EXPECT_EQ(frame.colours()[2], (host::Colour8{0, 0, 0}));
  EXPECT_EQ(frame.indicesVersion(), indices);

  // Without blinking values, mode 10 has nothing to blink.
  display.blinkColours = display.colours;
  frame.Take(display);
  EXPECT_FALSE(frame.Blinks());
}

}  // namespace
