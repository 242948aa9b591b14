// Pictures of hand-made displays: text screens in their cell sizes and colours, characters on a
// graphics screen, the 4:3 pixel aspect.
#include <gtest/gtest.h>

#include <optional>
#include <span>

#include "host/kit/files/gif.hpp"
#include "host/kit/picture/composer.hpp"
#include "host/kit/picture/picture.hpp"
#include "support/console_fonts.hpp"
#include "support/text_screen.hpp"

namespace {

using testing_support::TextScreen;
using testing_support::TheConsoleFonts;

// Each expected size is columns times cell width by rows times cell height. Vga at 80 x 25 has 9 x
// 16 cells (720 x 400), and 50 rows halve the cell height to 8. The 43-row screens use 8 x 8
// cells, which fill 344 of the 350 lines, so the picture is taller than its text.
TEST(Picture, TextScreensHaveTheAdaptersCellSizes) {
  struct Case {
    screen::Adapter adapter;
    int16_t columns, rows;
    int width, height;
  };
  const std::vector<Case> cases{
      {screen::Adapter::Vga, 80, 25, 720, 400},      {screen::Adapter::Vga, 80, 50, 720, 400},
      {screen::Adapter::Vga, 80, 43, 640, 350},      {screen::Adapter::Ega, 80, 25, 640, 350},
      {screen::Adapter::Ega, 80, 43, 640, 350},      {screen::Adapter::Cga, 80, 25, 640, 200},
      {screen::Adapter::Hercules, 80, 25, 720, 350}, {screen::Adapter::Mda, 80, 25, 720, 350},
      {screen::Adapter::EgaMono, 80, 25, 720, 350},  {screen::Adapter::Vga, 40, 25, 360, 400},
  };
  for (const Case& c : cases) {
    TextScreen text(c.adapter, c.columns, c.rows);
    const host::Picture picture = host::PictureOfDisplay(text.display, TheConsoleFonts());
    EXPECT_EQ(picture.width, c.width) << c.rows;
    EXPECT_EQ(picture.height, c.height) << c.rows;
    // Text pictures hold attributes 0-15, so the blink flag in a cell's foreground must not reach
    // the pixels as a higher index.
    EXPECT_EQ(picture.palette.size(), 16U);
  }
}

TEST(Picture, TextCellsShowTheirColoursAndBlinkingOnesTheirOnPhase) {
  TextScreen text(screen::Adapter::Vga, 80, 25);
  text.cells[0] = screen::TextCell{0xDB, 4, 1};        // full block, red on blue
  // The foreground carries blinking as an added 16, so 16 + 14 = 30 has to come out as attribute
  // 14.
  text.cells[1] = screen::TextCell{0xDB, 16 + 14, 0};  // blinking yellow
  text.cells[2] = screen::TextCell{' ', 7, 2};         // a blank on green
  const host::Picture picture = host::PictureOfDisplay(text.display, TheConsoleFonts());
  const auto at = [&](int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
  };
  // Cells are 9 x 16 here: cell 0 spans x 0-8, cell 1 x 9-17 and cell 2 x 18-26. Adding 4 to a
  // cell's left edge samples its middle, and x 27 is the first dot of an untouched cell.
  EXPECT_EQ(at(0, 0), 4);
  EXPECT_EQ(at(8, 15), 4) << "the block reaches the ninth column";
  EXPECT_EQ(at(9 + 4, 8), 14);
  EXPECT_EQ(at(18 + 4, 8), 2) << "the background fills the cell";
  EXPECT_EQ(at(27, 0), 0);
  // The components stay in the 0-63 range; the picture does not widen them to eight bits.
  EXPECT_EQ(picture.palette[4], (screen::Rgb{4, 8, 63})) << "the display's palette, as it was";
}

TEST(Picture, CharactersOnAGraphicsScreenAreDrawnOverThePicture) {
  std::vector<uint8_t> pixels(320 * 200, 5);
  std::vector<screen::TextCell> cells(40 * 25);
  cells[0] = screen::TextCell{0xDB, 15, 0};
  // Index 41 in a 40-column screen is row 1, column 1, counted from 0. With 8 x 8 cells that is x
  // 8-15 and y 8-15, the square counted below.
  cells[41] = screen::TextCell{'-', 3, 0};
  screen::Display display;
  display.mode = 13;
  display.width = 320;
  display.height = 200;
  display.pixels = pixels;
  display.textColumns = 40;
  display.textRows = 25;
  display.text = cells;
  const host::Picture picture = host::PictureOfDisplay(display, TheConsoleFonts());
  ASSERT_EQ(picture.palette.size(), 256U);
  const auto at = [&](int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y * 320 + x)];
  };
  EXPECT_EQ(at(0, 0), 15);
  EXPECT_EQ(at(7, 7), 15);
  EXPECT_EQ(at(8, 0), 5) << "the cell is 8 dots wide";
  int dashDots = 0, pictureDots = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) {
      if (at(x, y) == 3) ++dashDots;
      if (at(x, y) == 5) ++pictureDots;
    }
  EXPECT_GT(dashDots, 0);
  EXPECT_GT(pictureDots, dashDots);
  // All 64 dots are either 3 or 5, so the cell's own background 0 is never painted on a graphics
  // screen.
  EXPECT_EQ(dashDots + pictureDots, 64) << "dots a glyph leaves unset keep the picture";
  EXPECT_EQ(at(100, 100), 5);
}

// A still is the composer's picture in the visible blink phase, without the cursor.
TEST(Picture, IsTheComposersPictureWithoutTheCursor) {
  TextScreen text(screen::Adapter::Ega, 80, 25);
  text.cells[0] = screen::TextCell{'A', 16 + 14, 1};  // blinking: shown in a still
  text.cells[81] = screen::TextCell{'B', 7, 0};
  // The cursor position counts from 1, so row 2, column 2 is cells[81], where the 'B' stands: x
  // 8-15, y 14-27.
  text.display.cursorRow = 2;
  text.display.cursorColumn = 2;
  const host::Picture picture = host::PictureOfDisplay(text.display, TheConsoleFonts());
  host::Composer composer(TheConsoleFonts());
  // Take hands over the display and Refresh draws it, so both come before the size and the indices
  // are read.
  composer.Take(text.display);
  composer.Refresh();
  ASSERT_EQ(picture.width, composer.width());
  ASSERT_EQ(picture.height, composer.height());
  const std::span<const uint8_t> shown = composer.indices();
  // Only the cursor's underline differs (the two scan lines near the foot of the 8 x 14 cell at
  // row 2, column 2): the window shows it, a still does not.
  int differing = 0, outsideTheCursor = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto i = static_cast<std::size_t>(y * picture.width + x);
      if (picture.pixels[i] == shown[i]) continue;
      ++differing;
      outsideTheCursor += !(x >= 8 && x < 16 && y >= 14 + 11 && y <= 14 + 12 && shown[i] == 7);
    }
  // Without this the test would also pass if the composer drew no cursor. An exact count would
  // depend on the font, as dots the 'B' already sets in 7 do not differ.
  EXPECT_GT(differing, 0);
  EXPECT_EQ(outsideTheCursor, 0);
}

TEST(Picture, BlankCharactersOnGraphicsLeaveThePicture) {
  std::vector<uint8_t> pixels(640 * 480, 2);
  std::vector<screen::TextCell> cells(80 * 30, screen::TextCell{' ', 15, 0});
  cells[0] = screen::TextCell{0, 15, 0};
  cells[1] = screen::TextCell{0xFF, 15, 0};
  cells[2] = screen::TextCell{'Z', 15, 0};
  screen::Display display;
  display.mode = 12;
  display.width = 640;
  display.height = 480;
  display.pixels = pixels;
  display.textColumns = 80;
  display.textRows = 30;
  display.text = cells;
  const host::Picture picture = host::PictureOfDisplay(display, TheConsoleFonts());
  ASSERT_EQ(picture.palette.size(), 16U) << "at least the mode's attributes";
  int letter = 0, elsewhere = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The picture is 2 throughout, so a 15 can only come from a glyph's foreground.
      const bool dot = picture.pixels[static_cast<std::size_t>(y * 640 + x)] == 15;
      (x >= 16 && x < 24 && y < 16 ? letter : elsewhere) += dot;
    }
  EXPECT_GT(letter, 10) << "the Z, in the third 8 x 16 cell";
  EXPECT_EQ(elsewhere, 0) << "0, 0xFF and spaces print nothing";
}

TEST(Picture, TheAspectMakesEveryModeShowFourToThree) {
  struct Case {
    int width, height;
    uint32_t x, y;
    int gifByte;
  };
  // A pixel of 320 x 200 is 5/6 as wide as it is tall: (38 + 15) / 64 = 0.828.
  const std::vector<Case> cases{{320, 200, 6, 5, 38},   {640, 200, 12, 5, 12},
                                {640, 350, 48, 35, 32}, {640, 480, 1, 1, 0},
                                {720, 348, 45, 29, 26}, {720, 400, 27, 20, 32}};
  // The ratio is 3 * width to 4 * height in lowest terms: 320 x 200 gives 960:800, or 6:5. The
  // byte is y / x * 64 - 15 rounded, so 12:5 gives 26.67 - 15 = 11.67, stored as 12. Square pixels
  // give 0, which in a GIF means no aspect is stated, and not the 49 of the formula.
  for (const Case& c : cases) {
    uint32_t x = 0, y = 0;
    host::DisplayAspect(c.width, c.height, x, y);
    EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
    EXPECT_EQ(host::GifAspectByte(x, y), c.gifByte) << c.width << "x" << c.height;
  }
}

TEST(Picture, SixBitColoursScaleToEightBits) {
  EXPECT_EQ(screen::EightBit(0), 0);
  EXPECT_EQ(screen::EightBit(21), 85);
  EXPECT_EQ(screen::EightBit(42), 170);
  EXPECT_EQ(screen::EightBit(63), 255);
  EXPECT_EQ(screen::EightBit(5), 20);    // 20.24
  // Scaling is by 255 / 63. Repeating the top bits instead, (50 << 2) | (50 >> 4), would give 203,
  // so this value tells the two methods apart.
  EXPECT_EQ(screen::EightBit(50), 202);  // 202.38
}

}  // namespace
