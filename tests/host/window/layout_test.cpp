// The window's geometry: every mode fills a 4:3 frame, integer scaling when a multiple fits,
// letterboxing otherwise; character cells per adapter; motion in the driver's units.
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"
#include "host/window/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using host::Rect;
using screen::Adapter;

struct PlaceCase {
  int sourceWidth, sourceHeight, windowWidth, windowHeight;
  Rect expected;
};

class PictureRectTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PictureRectTest, PlacesTheFrame) {
  const PlaceCase& c = GetParam();
  const Rect place =
      host::PictureRect(c.sourceWidth, c.sourceHeight, c.windowWidth, c.windowHeight);
  EXPECT_EQ(place, c.expected) << place.x << "," << place.y << " " << place.width << "x"
                               << place.height;
  if (place.width > 0) {
    // Always 4:3 within a pixel, inside the window, centred.
    EXPECT_NEAR(place.width * 3.0, place.height * 4.0, 4.0);
    EXPECT_LE(place.x + place.width, c.windowWidth);
    EXPECT_LE(place.y + place.height, c.windowHeight);
    EXPECT_LE(std::abs((c.windowWidth - place.width) - 2 * place.x), 1);
    EXPECT_LE(std::abs((c.windowHeight - place.height) - 2 * place.y), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PictureRectTest,
    testing::Values(
        // The largest 4:3 frame, whatever the source: the scaler evens out its pixels.
        PlaceCase{640, 480, 640, 480, {0, 0, 640, 480}},
        PlaceCase{640, 480, 1280, 960, {0, 0, 1280, 960}},
        PlaceCase{640, 480, 1920, 1080, {240, 0, 1440, 1080}},
        PlaceCase{640, 480, 1000, 1000, {0, 125, 1000, 750}},
        PlaceCase{320, 200, 640, 480, {0, 0, 640, 480}},
        PlaceCase{320, 200, 1000, 500, {166, 0, 667, 500}},
        PlaceCase{640, 350, 1100, 900, {0, 37, 1100, 825}},
        PlaceCase{720, 348, 800, 600, {0, 0, 800, 600}},
        // Wider windows letterbox at the sides, taller ones above and below.
        PlaceCase{640, 480, 2000, 960, {360, 0, 1280, 960}},
        PlaceCase{640, 480, 1280, 1500, {0, 270, 1280, 960}},
        // A window smaller than the source.
        PlaceCase{720, 400, 400, 400, {0, 50, 400, 300}},
        PlaceCase{640, 350, 300, 100, {83, 0, 133, 100}},
        // Nothing to show.
        PlaceCase{640, 480, 0, 480, {}}, PlaceCase{0, 0, 640, 480, {}}));

using WholeCase = PlaceCase;

class WholeNumberRectTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberRectTest, ScalesEachAxisByAWholeNumberNearest4To3) {
  const WholeCase& c = GetParam();
  const Rect place = host::PictureRect(c.sourceWidth, c.sourceHeight, c.windowWidth, c.windowHeight,
                                       host::Scaling::Integer);
  EXPECT_EQ(place, c.expected) << place.x << "," << place.y << " " << place.width << "x"
                               << place.height;
  EXPECT_EQ(place.width % c.sourceWidth, 0);
  EXPECT_EQ(place.height % c.sourceHeight, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WholeNumberRectTest,
    testing::Values(
        WholeCase{640, 480, 1920, 1080, {320, 60, 1280, 960}},  // 2 x 2, bars round it
        WholeCase{640, 480, 1000, 1000, {180, 260, 640, 480}},
        WholeCase{
            320, 200, 1280, 1024, {0, 12, 1280, 1000}},  // 4 x 5: 5:6 (1600 x 1200) is too big
        WholeCase{320, 200, 1920, 1200, {160, 0, 1600, 1200}},    // 5 x 6: exactly 4:3
        WholeCase{640, 200, 1280, 1024, {0, 12, 1280, 1000}},     // 2 x 5
        WholeCase{640, 350, 1280, 1024, {0, 162, 1280, 700}},     // 2 x 2, the nearest that fits
        WholeCase{640, 350, 640, 480, {0, 65, 640, 350}},         // 1 x 1
        WholeCase{720, 348, 1600, 1200, {80, 78, 1440, 1044}}));  // 2 x 3

struct CellCase {
  Adapter adapter;
  int columns, rows;
  screen::CharacterCell cell;
  host::FrameSize frame;
};

class TextCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(TextCellTest, GivesTheAdaptersCellsAndScanLines) {
  const CellCase& c = GetParam();
  EXPECT_EQ(screen::TextCellOf(c.adapter, c.rows), c.cell);
  EXPECT_EQ(host::TextFrameSize(c.adapter, c.columns, c.rows), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextCellTest,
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

struct MotionCase {
  int dx, dy;
  Rect picture;
  int virtualWidth, virtualHeight;
  double expectedX, expectedY;
};

class MotionTest : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionTest, ScalesWindowPixelsToVirtualOnes) {
  const MotionCase& c = GetParam();
  const host::Motion motion =
      host::VirtualMotion(c.dx, c.dy, c.picture, c.virtualWidth, c.virtualHeight);
  EXPECT_DOUBLE_EQ(motion.dx, c.expectedX);
  EXPECT_DOUBLE_EQ(motion.dy, c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MotionTest,
    testing::Values(MotionCase{10, -4, {0, 0, 640, 480}, 640, 480, 10, -4},  // 1:1
                    MotionCase{10, 10, {0, 0, 1280, 960}, 640, 480, 5, 5},   // doubled
                    MotionCase{3, 3, {107, 80, 1067, 800}, 640, 200, 3 * 640.0 / 1067, 0.75},
                    MotionCase{1, 1, {0, 0, 1280, 960}, 640, 200, 0.5, 200.0 / 960},
                    MotionCase{
                        -9, 7, {0, 0, 933, 700}, 720, 348, -9 * 720.0 / 933, 7 * 348.0 / 700},
                    MotionCase{5, 5, {}, 640, 200, 0, 0}));

struct FirstSizeCase {
  int usableWidth, usableHeight;
  host::FrameSize expected;
};

class FirstWindowSizeTest : public testing::TestWithParam<FirstSizeCase> {};

// The first window is the largest whole multiple of 640 x 480 that fits the usable area with a
// frame round it; where only 1 x does, the largest 4:3 size within three quarters of it, and on
// a screen smaller than 640 x 480 the largest it holds. Either way 4:3, and a 640 x 480 picture in
// a whole multiple shows every pixel as an even block.
TEST_P(FirstWindowSizeTest, IsAWholeMultipleWhereOneFits) {
  const FirstSizeCase& c = GetParam();
  const host::FrameSize size = host::window::FirstWindowSize(c.usableWidth, c.usableHeight);
  EXPECT_EQ(size, c.expected) << size.width << "x" << size.height;
  EXPECT_EQ(size.width * 3, size.height * 4);
  if (size.width % 640 == 0 && size.width >= 1280) {
    const host::Rect place = host::PictureRect(640, 480, size.width, size.height);
    const host::ScaleMap map = host::MakeScaleMap(640, 480, place);
    EXPECT_TRUE(map.columns.whole && map.rows.whole);
    for (const uint16_t weight : map.rows.next) EXPECT_EQ(weight, 0);
    for (const uint16_t weight : map.columns.next) EXPECT_EQ(weight, 0);
  }
  // The whole window on the screen, unless the screen is smaller than the smallest window.
  EXPECT_LE(size.width, std::max(c.usableWidth, host::window::kSmallestWindow.width));
  EXPECT_LE(size.height, std::max(c.usableHeight, host::window::kSmallestWindow.height));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FirstWindowSizeTest,
    testing::Values(FirstSizeCase{1920, 1080, {1280, 960}},  // 2 x, with room for a title bar
                    FirstSizeCase{1920, 1040, {1280, 960}},  // a panel takes 40 rows
                    FirstSizeCase{1366, 768, {768, 576}},    // 2 x does not fit: 4:3 as before
                    FirstSizeCase{2560, 1440, {1280, 960}}, FirstSizeCase{3840, 2160, {2560, 1920}},
                    FirstSizeCase{1280, 1024, {960, 720}},  // 1280 x 960 leaves no room for a frame
                    FirstSizeCase{1024, 768, {768, 576}},
                    FirstSizeCase{800, 600, {640, 480}},  // not below 640 x 480 where it fits
                    FirstSizeCase{640, 480, {640, 480}},
                    // A screen smaller than the picture: the largest 4:3 window it holds.
                    FirstSizeCase{600, 400, {532, 399}}, FirstSizeCase{320, 200, {264, 198}},
                    FirstSizeCase{100, 50, {160, 120}}));  // never below the smallest window

}  // namespace
