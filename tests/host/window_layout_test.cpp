// The window's geometry: every mode fills a 4:3 frame, integer scaling when a multiple fits,
// letterboxing otherwise; character cells per adapter; motion in the driver's units; blinking.
#include "host/window/layout.hpp"

#include <gtest/gtest.h>

#include "host/window/blit.hpp"

namespace {

using host::window::Rect;
using screen::Adapter;

// The expected rectangle is x, y, width, height in window pixels; an empty one means that no
// picture is placed.
struct PlaceCase {
  int sourceWidth, sourceHeight, windowWidth, windowHeight;
  Rect expected;
};

class PictureRectTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PictureRectTest, PlacesTheFrame) {
  const PlaceCase& c = GetParam();
  const Rect place = host::window::PictureRect(c.sourceWidth, c.sourceHeight, c.windowWidth, c.windowHeight);
  EXPECT_EQ(place, c.expected) << place.x << "," << place.y << " " << place.width << "x" << place.height;
  // An empty place is left out because the centring checks cannot hold for it: with width 0 and x
  // 0 in a 640 pixel window, the margins would differ by 640.
  if (place.width > 0) {
    // Always 4:3 within a pixel, inside the window, centred.
    EXPECT_NEAR(place.width * 3.0, place.height * 4.0, 4.0);
    EXPECT_LE(place.x + place.width, c.windowWidth);
    EXPECT_LE(place.y + place.height, c.windowHeight);
    // An odd remainder cannot be split evenly, so the two margins may differ by one pixel: 1280 -
    // 1067 leaves 213, which is 106 on the left and 107 on the right.
    EXPECT_LE(std::abs((c.windowWidth - place.width) - 2 * place.x), 1);
    EXPECT_LE(std::abs((c.windowHeight - place.height) - 2 * place.y), 1);
  }
}

// Rows decide the scale. For 320 x 200 in 1280 x 960, four times 200 rows fit, giving 800; the
// width is 800 * 4 / 3, rounded to 1067, and the corner is (106, 80). A multiple is refused when
// its 4:3 width is below the source's: 640 x 350 in 640 x 480 would be 467 wide for 640 columns,
// so the full frame is used.
INSTANTIATE_TEST_SUITE_P(
    Modes, PictureRectTest,
    testing::Values(
        // 640 x 480 scales by whole numbers on both axes.
        PlaceCase{640, 480, 640, 480, {0, 0, 640, 480}},
        PlaceCase{640, 480, 1280, 960, {0, 0, 1280, 960}},
        PlaceCase{640, 480, 1920, 1080, {320, 60, 1280, 960}},
        PlaceCase{640, 480, 1000, 1000, {180, 260, 640, 480}},
        // Wider windows letterbox at the sides, taller ones above and below.
        PlaceCase{640, 480, 2000, 960, {360, 0, 1280, 960}},
        PlaceCase{640, 480, 1280, 1500, {0, 270, 1280, 960}},
        // 320 x 200 and 640 x 200: whole multiples of 200 rows, 4:3 wide.
        PlaceCase{320, 200, 1280, 960, {106, 80, 1067, 800}},
        PlaceCase{640, 200, 1280, 960, {106, 80, 1067, 800}},
        PlaceCase{320, 200, 640, 480, {53, 40, 533, 400}},
        // 640 x 350, 720 x 348, 720 x 400, 720 x 350.
        PlaceCase{640, 350, 1280, 960, {173, 130, 933, 700}},
        PlaceCase{720, 348, 1280, 960, {176, 132, 928, 696}},
        PlaceCase{720, 400, 1280, 960, {106, 80, 1067, 800}},
        PlaceCase{720, 350, 1024, 768, {45, 34, 933, 700}},
        // When whole multiples of the rows would drop columns, the whole 4:3 frame instead.
        PlaceCase{640, 350, 640, 480, {0, 0, 640, 480}},
        PlaceCase{640, 200, 640, 480, {0, 0, 640, 480}},
        PlaceCase{720, 348, 800, 600, {0, 0, 800, 600}},
        // A window smaller than the source: the largest 4:3 frame, fractionally scaled.
        PlaceCase{640, 480, 320, 240, {0, 0, 320, 240}},
        PlaceCase{720, 400, 400, 400, {0, 50, 400, 300}},
        PlaceCase{640, 350, 300, 100, {83, 0, 133, 100}},
        // Nothing to show.
        PlaceCase{640, 480, 0, 480, {}}, PlaceCase{0, 0, 640, 480, {}}));

// The cell and the frame are expected separately because the frame can be taller than its rows of
// cells.
struct CellCase {
  Adapter adapter;
  int columns, rows;
  host::CellSize cell;
  host::window::FrameSize frame;
};

class TextCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(TextCellTest, GivesTheAdaptersCellsAndScanLines) {
  const CellCase& c = GetParam();
  EXPECT_EQ(host::TextCellSize(c.adapter, c.rows), c.cell);
  EXPECT_EQ(host::window::TextFrameSize(c.adapter, c.columns, c.rows), c.frame);
}

// The frame is as wide as columns times cell width, so 80 cells of 9 give 720 and 40 give 360. Its
// height is the screen's scan lines: 43 rows of 8 fill 344 of 350 lines and leave 6 over.
INSTANTIATE_TEST_SUITE_P(
    Adapters, TextCellTest,
    testing::Values(CellCase{Adapter::Vga, 80, 25, {9, 16}, {720, 400}},
                    CellCase{Adapter::Vga, 80, 43, {8, 8}, {640, 350}},
                    CellCase{Adapter::Vga, 80, 50, {9, 8}, {720, 400}},
                    CellCase{Adapter::Vga, 40, 25, {9, 16}, {360, 400}},
                    CellCase{Adapter::Mcga, 80, 25, {8, 16}, {640, 400}},
                    CellCase{Adapter::Ega, 80, 25, {8, 14}, {640, 350}},
                    CellCase{Adapter::Ega64, 80, 43, {8, 8}, {640, 350}},
                    CellCase{Adapter::Cga, 80, 25, {8, 8}, {640, 200}},
                    CellCase{Adapter::EgaMono, 80, 25, {9, 14}, {720, 350}},
                    CellCase{Adapter::EgaMono, 80, 43, {8, 8}, {640, 350}},
                    CellCase{Adapter::Hercules, 80, 25, {9, 14}, {720, 350}},
                    CellCase{Adapter::Mda, 80, 25, {9, 14}, {720, 350}}));

// The height is the mode's rows divided by the text rows, rounded down: 348 / 24 is 14.5 and gives
// 14. Zero text rows must not be divided by and give 8.
TEST(GraphicsCells, FollowTheModesRows) {
  EXPECT_EQ(host::window::GraphicsCellHeight(480, 30), 16);
  EXPECT_EQ(host::window::GraphicsCellHeight(350, 25), 14);
  EXPECT_EQ(host::window::GraphicsCellHeight(348, 24), 14);
  EXPECT_EQ(host::window::GraphicsCellHeight(200, 25), 8);
  EXPECT_EQ(host::window::GraphicsCellHeight(200, 0), 8);
}

// The expected motion is in doubles because a window pixel can be less than one virtual pixel, and
// that fraction must not be lost.
struct MotionCase {
  int dx, dy;
  Rect picture;
  int virtualWidth, virtualHeight;
  double expectedX, expectedY;
};

class MotionTest : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionTest, ScalesWindowPixelsToVirtualOnes) {
  const MotionCase& c = GetParam();
  const host::window::Motion motion =
      host::window::VirtualMotion(c.dx, c.dy, c.picture, c.virtualWidth, c.virtualHeight);
  EXPECT_DOUBLE_EQ(motion.dx, c.expectedX);
  EXPECT_DOUBLE_EQ(motion.dy, c.expectedY);
}

// Each axis has its own factor, virtual size over picture size. In the third case 3 pixels across
// give 3 * 640 / 1067, while 3 down give 3 * 200 / 800 = 0.75. Signs are kept, and an empty
// picture gives no motion instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Modes, MotionTest,
    testing::Values(MotionCase{10, -4, {0, 0, 640, 480}, 640, 480, 10, -4},        // 1:1
                    MotionCase{10, 10, {0, 0, 1280, 960}, 640, 480, 5, 5},         // doubled
                    MotionCase{3, 3, {107, 80, 1067, 800}, 640, 200, 3 * 640.0 / 1067, 0.75},
                    MotionCase{1, 1, {0, 0, 1280, 960}, 640, 200, 0.5, 200.0 / 960},
                    MotionCase{-9, 7, {0, 0, 933, 700}, 720, 348, -9 * 720.0 / 933, 7 * 348.0 / 700},
                    MotionCase{5, 5, {}, 640, 200, 0, 0}));

TEST(FirstWindowSize, IsTheLargestMultipleThatFits) {
  EXPECT_EQ(host::window::FirstWindowSize(1920, 1080), (host::window::FrameSize{1280, 960}));
  EXPECT_EQ(host::window::FirstWindowSize(3840, 2160), (host::window::FrameSize{2560, 1920}));
  // Twice the size would take the full 1280 width and leave 64 rows, yet the expected size is one
  // step smaller.
  EXPECT_EQ(host::window::FirstWindowSize(1280, 1024), (host::window::FrameSize{640, 480}));
  // 640 x 480 is the least size given, even for a screen too small to hold it.
  EXPECT_EQ(host::window::FirstWindowSize(600, 400), (host::window::FrameSize{640, 480}));
}

// A cycle lasts half a second: visible for the first 0.25, hidden for the second.
TEST(Blink, AlternatesAboutTwiceASecond) {
  EXPECT_TRUE(host::window::BlinkVisible(0.0));
  EXPECT_TRUE(host::window::BlinkVisible(0.24));
  EXPECT_FALSE(host::window::BlinkVisible(0.26));
  EXPECT_TRUE(host::window::BlinkVisible(0.51));
  EXPECT_DOUBLE_EQ(host::window::NextBlinkChange(0.1), 0.25);
  // The next change is strictly later than the time asked about. If 0.25 gave 0.25 again, a caller
  // waiting for the returned time would make no progress.
  EXPECT_DOUBLE_EQ(host::window::NextBlinkChange(0.25), 0.5);
  EXPECT_DOUBLE_EQ(host::window::NextBlinkChange(1.9), 2.0);
}

TEST(ScaleIndexed, ConvertsThroughTheTableWithNearestPixels) {
  // A 2 x 2 picture scaled to 4 x 3 at (1, 1) in a 6 x 5 surface.
  const std::vector<uint8_t> indices = {1, 2, 3, 4};
  std::array<uint32_t, 256> lookup{};
  // Each entry ends in the byte 07, so no converted pixel can equal the 0xDEAD fill, and index 1
  // shows as 0x107.
  for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = 0x100u * static_cast<uint32_t>(i) + 7;
  const host::window::ScaleMap map = host::window::MakeScaleMap(2, 2, {1, 1, 4, 3});
  std::vector<uint32_t> surface(6 * 5, 0xDEAD);
  // The surface is passed as bytes and the pitch is in bytes as well: 6 pixels of 4 bytes make 24.
  host::window::ScaleIndexed(indices, lookup, map, reinterpret_cast<uint8_t*>(surface.data()), 6 * 4);
  const std::vector<uint32_t> expected = {
      0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD,  //
      0xDEAD, 0x107,  0x107,  0x207,  0x207,  0xDEAD,  //
      0xDEAD, 0x307,  0x307,  0x407,  0x407,  0xDEAD,  // rows 1 and 2 both sample source row 1
      0xDEAD, 0x307,  0x307,  0x407,  0x407,  0xDEAD,  //
      0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
  EXPECT_EQ(surface, expected);
}

TEST(ScaleIndexed, ShrinksByDroppingEvenlySpreadPixels) {
  std::vector<uint8_t> indices(8);
  for (int i = 0; i < 8; ++i) indices[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint32_t>(i);
  // Halving the width samples at pixel centres: output x reads source (2x + 1) * 8 / 8, which is
  // 1, 3, 5 and 7, not the even columns.
  const host::window::ScaleMap map = host::window::MakeScaleMap(8, 1, {0, 0, 4, 1});
  std::vector<uint32_t> surface(4, 99);
  host::window::ScaleIndexed(indices, lookup, map, reinterpret_cast<uint8_t*>(surface.data()), 16);
  EXPECT_EQ(surface, (std::vector<uint32_t>{1, 3, 5, 7}));
}

TEST(ScaleIndexed, EveryWayOfWideningAgreesWithTheNearestSample) {
  // Same width, whole multiples and fractions: each pixel shows the source pixel under its centre.
  const std::vector<Rect> places = {{0, 0, 64, 48}, {3, 2, 128, 96}, {0, 1, 192, 100}, {1, 0, 100, 75},
                                    {0, 0, 40, 30}};
  std::vector<uint8_t> indices(64 * 48);
  // Neighbours must differ for a wrong sample to show. The step is 37 along a row and 64 * 37 mod
  // 251 = 109 down a column, and the remainder by 251 fits a byte.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 37) % 251);
  std::array<uint32_t, 256> lookup{};
  // The top byte is set in every colour, so a pixel left at the surface's initial 0 is counted as
  // wrong.
  for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  for (const Rect& place : places) {
    const host::window::ScaleMap map = host::window::MakeScaleMap(64, 48, place);
    // Two spare columns at the right and one spare row below give an overrun somewhere to show.
    const int width = place.x + place.width + 2, height = place.y + place.height + 1;
    std::vector<uint32_t> surface(static_cast<std::size_t>(width * height), 0);
    host::window::ScaleIndexed(indices, lookup, map, reinterpret_cast<uint8_t*>(surface.data()), width * 4);
    int wrong = 0;
    for (int y = 0; y < place.height; ++y)
      for (int x = 0; x < place.width; ++x) {
        // This is the centre (x + 0.5) * 64 / width in whole numbers. At width 100 the last column
        // gives 199 * 64 / 200 = 63, so the sample stays inside the source.
        const int sx = (2 * x + 1) * 64 / (2 * place.width), sy = (2 * y + 1) * 48 / (2 * place.height);
        wrong += surface[static_cast<std::size_t>((place.y + y) * width + place.x + x)] !=
                 lookup[indices[static_cast<std::size_t>(sy * 64 + sx)]];
      }
    // Mismatches are counted so that a bad place reports one failure, not one for each pixel.
    EXPECT_EQ(wrong, 0) << place.width << "x" << place.height;
    // Nothing outside the place is touched.
    EXPECT_EQ(surface[static_cast<std::size_t>(width - 1)], 0u);
    // The last element is in both the spare row and the spare columns.
    EXPECT_EQ(surface.back(), 0u);
  }
}

}  // namespace
