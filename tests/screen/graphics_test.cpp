// The graphics screen: world-window rounding, lines (ends, connectivity, clipping from far away),
// single pixels and the pen, the span flood fill with its queue limit, and reading pixels back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "host/headless/headless.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "support/program_support.hpp"

namespace {

using screen::Axis;
using screen::WorldPoint;

constexpr int kWidth = 640, kHeight = 480;  // mode 12

using testing_support::FailureOf;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { Start(12); }

  void Start(int16_t mode, int16_t page = 0) {
    screen::PowerOn(screen::MachineConfig{}, host_);
    screen::SetScreenMode(mode, page);
  }
  static std::vector<uint8_t>& Page(int page = 0) {
    return screen::TheMachine().video.pages.at(static_cast<std::size_t>(page));
  }
  static uint8_t At(int x, int y) { return Page()[static_cast<std::size_t>(y * kWidth + x)]; }
  static void Put(int x, int y, uint8_t attribute) {
    Page()[static_cast<std::size_t>(y * kWidth + x)] = attribute;
  }
  // The pixels of page 0 holding `attribute`, as (x, y).
  static std::set<std::pair<int, int>> PixelsOf(uint8_t attribute) {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(x, y) == attribute) found.insert({x, y});
    return found;
  }
  static std::set<std::pair<int, int>> LineAlone(WorldPoint from, WorldPoint to) {
    std::fill(Page().begin(), Page().end(), 0);
    screen::DrawLine(from, to, 1);
    return PixelsOf(1);
  }
  // Draws a closed outline through `corners` in `attribute`.
  static void Outline(const std::vector<WorldPoint>& corners, int16_t attribute) {
    screen::DrawLine(corners.front(), corners[1], attribute);
    for (std::size_t i = 2; i < corners.size(); ++i) screen::DrawLine(corners[i], attribute);
    screen::DrawLine(corners.front(), attribute);
  }

  host::HeadlessHost host_{0};
};

// --- World window ---------------------------------------------------------------------------

struct WindowCase {
  float x1, y1, x2, y2;  // the window as given
  float x, y;            // a world point
  float column, row;     // where it lands
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << "window (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << "), point (" << c.x
      << ", " << c.y << ") -> column " << c.column << ", row " << c.row;
}

class WorldWindowRounding : public Graphics, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WorldWindowRounding, MapsToTheNearestPixelWithTiesToEven) {
  const WindowCase& c = GetParam();
  screen::SetWorldWindow(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(screen::WorldToPixel(c.x, Axis::X), c.column);
  EXPECT_EQ(screen::WorldToPixel(c.y, Axis::Y), c.row);
  // Drawing lands on the same pixel.
  screen::SetPixel({c.x, c.y}, 5);
  const auto drawn = PixelsOf(5);
  const bool visible = c.column >= 0 && c.column < kWidth && c.row >= 0 && c.row < kHeight;
  ASSERT_EQ(drawn.size(), visible ? 1u : 0u);
  if (visible) {
    EXPECT_EQ(*drawn.begin(), std::make_pair(static_cast<int>(c.column), static_cast<int>(c.row)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldWindowRounding,
    ::testing::Values(
        // The program's kind of window: both ends and the centre (319.5 and 239.5 are ties).
        WindowCase{-4, -4, 4, 4, -4, 4, 0, 0}, WindowCase{-4, -4, 4, 4, 4, -4, 639, 479},
        WindowCase{-4, -4, 4, 4, 0, 0, 320, 240},
        // Corners given the other way round make the same window.
        WindowCase{4, 4, -4, -4, 4, -4, 639, 479}, WindowCase{4, -4, -4, 4, -4, 4, 0, 0},
        // One world unit per pixel: ties round to the even neighbour, up or down; y points up.
        WindowCase{0, 0, 639, 479, 2.5f, 0.5f, 2, 478},
        WindowCase{0, 0, 639, 479, 3.5f, 1.5f, 4, 478},
        WindowCase{0, 0, 639, 479, 3.49f, 478.51f, 3, 0},
        // Two world units per column: 1 -> 0.5 -> 0, 3 -> 1.5 -> 2, 5 -> 2.5 -> 2.
        WindowCase{0, 0, 1278, 479, 1, 479, 0, 0}, WindowCase{0, 0, 1278, 479, 3, 479, 2, 0},
        WindowCase{0, 0, 1278, 479, 5, 479, 2, 0},
        // Points outside the window map beyond the screen.
        WindowCase{-4, -4, 4, 4, -12, 12, -639, -479}));

TEST_F(Graphics, WithoutAWindowCoordinatesArePixelsRoundedTiesToEven) {
  EXPECT_EQ(screen::WorldToPixel(2.5f, Axis::X), 2);
  EXPECT_EQ(screen::WorldToPixel(3.5f, Axis::Y), 4);
  EXPECT_EQ(screen::WorldToPixel(-7.6f, Axis::X), -8);
  EXPECT_EQ(screen::PixelToWorld(6.5f, Axis::Y), 6);
  screen::SetPixel({10.5f, 20.5f}, 3);
  EXPECT_EQ(At(10, 20), 3);
}

TEST_F(Graphics, PixelToWorldRoundsItsArgumentAndInvertsTheWindow) {
  screen::SetWorldWindow(-4, -4, 4, 4);
  for (int column = 0; column < kWidth; ++column) {
    const float world = screen::PixelToWorld(static_cast<float>(column), Axis::X);
    ASSERT_EQ(screen::WorldToPixel(world, Axis::X), column) << "column " << column;
  }
  for (int row = 0; row < kHeight; ++row) {
    const float world = screen::PixelToWorld(static_cast<float>(row), Axis::Y);
    ASSERT_EQ(screen::WorldToPixel(world, Axis::Y), row) << "row " << row;
  }
  EXPECT_EQ(screen::PixelToWorld(0, Axis::X), -4.0f);
  EXPECT_EQ(screen::PixelToWorld(639, Axis::X), 4.0f);
  EXPECT_EQ(screen::PixelToWorld(0, Axis::Y), 4.0f);  // row 0 is the top
  EXPECT_EQ(screen::PixelToWorld(479, Axis::Y), -4.0f);
  EXPECT_EQ(screen::PixelToWorld(10.5f, Axis::Y), screen::PixelToWorld(10, Axis::Y));
  EXPECT_EQ(screen::PixelToWorld(11.5f, Axis::Y), screen::PixelToWorld(12, Axis::Y));
}

TEST_F(Graphics, AWindowWithoutWidthOrHeightIsRefusedAndTheOldOneKept) {
  screen::SetWorldWindow(-4, -4, 4, 4);
  EXPECT_EQ(FailureOf([] { screen::SetWorldWindow(1, -4, 1, 4); }), screen::kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { screen::SetWorldWindow(-4, 2, 4, 2); }), screen::kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { screen::SetWorldWindow(NAN, 0, 1, 1); }), screen::kIllegalFunctionCall);
  EXPECT_EQ(screen::WorldToPixel(4, Axis::X), 639);
  EXPECT_EQ(screen::WorldToPixel(-4, Axis::Y), 479);
  // A mode switch drops the window.
  screen::SetScreenMode(12);
  EXPECT_EQ(screen::WorldToPixel(4, Axis::X), 4);
}

TEST_F(Graphics, TextModeRefusesDrawingReadingAndWindows) {
  screen::SetScreenMode(0);
  const int refused = screen::kIllegalFunctionCall;
  EXPECT_EQ(FailureOf([] { screen::SetWorldWindow(-1, -1, 1, 1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::DrawLine({0, 0}, {5, 5}, 1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::DrawLine({5, 5}, 1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::SetPixel({1, 1}, 1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::FloodFill(1, 2); }), refused);
  EXPECT_EQ(FailureOf([] { (void)screen::ReadPixel(1, 1); }), refused);
}

TEST_F(Graphics, AttributesOutsideTheModeAreRefusedAndChangeNothing) {
  screen::SetPixel({7, 7}, 2);
  const std::vector<uint8_t> before = Page();
  const int refused = screen::kIllegalFunctionCall;
  EXPECT_EQ(FailureOf([] { screen::DrawLine({0, 0}, {50, 50}, 16); }), refused);
  EXPECT_EQ(FailureOf([] { screen::DrawLine({50, 50}, -1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::SetPixel({3, 3}, 16); }), refused);
  EXPECT_EQ(FailureOf([] { screen::FloodFill(16, 1); }), refused);
  EXPECT_EQ(FailureOf([] { screen::FloodFill(1, 16); }), refused);
  EXPECT_EQ(Page(), before);
  EXPECT_EQ(screen::TheMachine().video.pen.x, 7);  // the pen did not move either
  EXPECT_EQ(screen::TheMachine().video.pen.y, 7);
  // The highest attribute of the mode is fine.
  EXPECT_EQ(FailureOf([] { screen::SetPixel({3, 3}, 15); }), 0);
}

TEST_F(Graphics, ReadPixelGivesTheAttributeOrMinusOneOffTheScreen) {
  screen::SetWorldWindow(-4, -4, 4, 4);
  screen::SetPixel({4, 4}, 9);  // top right corner
  EXPECT_EQ(screen::ReadPixel(4, 4), 9);
  EXPECT_EQ(screen::ReadPixel(-4, -4), 0);
  EXPECT_EQ(screen::ReadPixel(4.01f, 4), -1);
  EXPECT_EQ(screen::ReadPixel(4, 4.01f), -1);
  EXPECT_EQ(screen::ReadPixel(-4.01f, 0), -1);
  EXPECT_EQ(screen::ReadPixel(0, -4.01f), -1);
  EXPECT_EQ(screen::ReadPixel(1e30f, 0), -1);
  EXPECT_EQ(screen::ReadPixel(NAN, 0), -1);
}

TEST_F(Graphics, SetPixelIsClippedAndMovesThePen) {
  screen::SetPixel({-30, 10}, 4);
  EXPECT_TRUE(PixelsOf(4).empty());
  screen::DrawLine({-30, 20}, 4);  // from the pen, off the screen, to another point off it
  EXPECT_TRUE(PixelsOf(4).empty());
  screen::SetPixel({100, 10}, 4);
  screen::DrawLine({103, 10}, 4);
  EXPECT_EQ(PixelsOf(4),
            (std::set<std::pair<int, int>>{{100, 10}, {101, 10}, {102, 10}, {103, 10}}));
  EXPECT_EQ(screen::TheMachine().video.pen.x, 103);
}

// --- Lines ------------------------------------------------------------------------------------

// Checks that `pixels` is the line from `a` to `b` (whole pixels, on screen): both ends, one pixel
// per step of the longer axis, each within half a pixel of the exact line, consecutive pixels
// touching.
void ExpectLine(const std::set<std::pair<int, int>>& pixels, std::pair<int, int> a,
                std::pair<int, int> b) {
  const int dx = b.first - a.first, dy = b.second - a.second;
  const bool steep = std::abs(dy) > std::abs(dx);
  const int steps = steep ? std::abs(dy) : std::abs(dx);
  EXPECT_TRUE(pixels.count(a)) << "first end missing";
  EXPECT_TRUE(pixels.count(b)) << "last end missing";
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(steps + 1));
  std::set<int> majors;
  for (const auto& [x, y] : pixels) {
    const int major = steep ? y : x;
    const int minor = steep ? x : y;
    const int majorStart = steep ? a.second : a.first, minorStart = steep ? a.first : a.second;
    const double slope =
        steps == 0 ? 0 : (steep ? static_cast<double>(dx) / dy : static_cast<double>(dy) / dx);
    const double exact = minorStart + (major - majorStart) * slope;
    EXPECT_LE(std::fabs(minor - exact), 0.5) << "pixel " << x << "," << y;
    majors.insert(major);
  }
  EXPECT_EQ(majors.size(), pixels.size()) << "two pixels on one step of the major axis";
}

TEST_F(Graphics, ShallowAndSteepLinesDrawBothEndsOnePixelPerStep) {
  const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> lines{
      {{10, 10}, {300, 97}},   {{300, 97}, {10, 10}},   {{5, 470}, {600, 400}},
      {{200, 10}, {230, 460}}, {{230, 460}, {200, 10}}, {{639, 0}, {0, 479}},
      {{50, 60}, {50, 60}},    {{0, 100}, {639, 100}},  {{400, 0}, {400, 479}}};
  for (const auto& [a, b] : lines) {
    SCOPED_TRACE(::testing::Message()
                 << a.first << "," << a.second << " -> " << b.first << "," << b.second);
    const auto pixels = LineAlone({static_cast<float>(a.first), static_cast<float>(a.second)},
                                  {static_cast<float>(b.first), static_cast<float>(b.second)});
    ExpectLine(pixels, a, b);
  }
  // Either direction gives the same pixels, ties included (slope 1/2 has a tie every other step).
  EXPECT_EQ(LineAlone({0, 0}, {20, 10}), LineAlone({20, 10}, {0, 0}));
}

TEST_F(Graphics, ALineEndsWithThePenAtItsEndInWorldCoordinates) {
  screen::SetWorldWindow(-4, -4, 4, 4);
  screen::DrawLine({-1, -1}, {2.5f, 1.25f}, 3);
  EXPECT_EQ(screen::TheMachine().video.pen.x, 2.5f);
  EXPECT_EQ(screen::TheMachine().video.pen.y, 1.25f);
  screen::DrawLine({2.5f, -2}, 3);  // continues from there: a vertical line
  const int column = static_cast<int>(screen::WorldToPixel(2.5f, Axis::X));
  for (float y = -2; y <= 1.25f; y += 0.25f)
    EXPECT_EQ(screen::ReadPixel(2.5f, y), 3) << "y " << y << " column " << column;
}

// Checks that `pixels` holds, for every column, exactly the row of y0 + x·slope rounded (a half
// may go either way), where that row is on the screen.
void ExpectShallowAcrossTheScreen(const std::set<std::pair<int, int>>& pixels, double y0,
                                  double slope) {
  std::size_t visible = 0;
  for (int x = 0; x < kWidth; ++x) {
    const double exact = y0 + x * slope;
    if (exact < -0.5 || exact > kHeight - 0.5) continue;
    ++visible;
    const int lower = static_cast<int>(std::floor(exact)),
              upper = static_cast<int>(std::ceil(exact));
    const bool tie = exact - lower == 0.5;
    const int nearest = static_cast<int>(std::lround(exact));
    EXPECT_TRUE(tie ? (pixels.count({x, lower}) + pixels.count({x, upper}) == 1)
                    : pixels.count({x, nearest}) == 1)
        << "column " << x;
  }
  EXPECT_EQ(pixels.size(), visible);
}

TEST_F(Graphics, LinesFromFarOffTheScreenDrawExactlyTheirVisiblePixels) {
  // The same line, given by ends ever farther away, must keep exactly the same visible pixels,
  // halves included. Every end below is exact in single precision.
  const auto nearBy = LineAlone({0, 128}, {1024, 384});  // slope 1/4: a half every other column
  ExpectShallowAcrossTheScreen(nearBy, 128, 0.25);
  EXPECT_EQ(LineAlone({0, 128}, {1073741824.0f, 268435584.0f}), nearBy);
  EXPECT_EQ(LineAlone({-1073741824.0f, -268435328.0f}, {1024, 384}), nearBy);
  const auto throughCorner = LineAlone({0, 0}, {1024, 256});
  ExpectShallowAcrossTheScreen(throughCorner, 0, 0.25);
  EXPECT_EQ(LineAlone({-1099511627776.0f, -274877906944.0f}, {1099511627776.0f, 274877906944.0f}),
            throughCorner);
  // A steep one: x = 208 + y/8.
  const auto steep = LineAlone({208, 0}, {272, 512});
  EXPECT_EQ(steep.size(), static_cast<std::size_t>(kHeight));
  EXPECT_EQ(
      LineAlone({208.0f - 134217728.0f, -1073741824.0f}, {208.0f + 134217728.0f, 1073741824.0f}),
      steep);
  // Ends beyond any pixel precision still give the line through the screen.
  const auto row = LineAlone({-3e38f, 100}, {3e38f, 100});
  ExpectShallowAcrossTheScreen(row, 100, 0);
  const auto diagonal = LineAlone({-3e38f, -3e38f}, {3e38f, 3e38f});
  ExpectShallowAcrossTheScreen(diagonal, 0, 1);
  EXPECT_EQ(LineAlone({INFINITY, 7}, {-INFINITY, 7}).size(), static_cast<std::size_t>(kWidth));
  // A near end keeps its place beside a far one (taken from the far end it would be lost).
  EXPECT_EQ(LineAlone({600, 100}, {3e38f, 3e38f}), LineAlone({600, 100}, {639, 139}));
  EXPECT_TRUE(LineAlone({3e38f, 3e38f}, {960, -175}).empty());
  // Lines that pass beside the screen draw nothing; an undefined end draws nothing.
  EXPECT_TRUE(LineAlone({-1e20f, -10}, {1e20f, -1e19f}).empty());
  EXPECT_TRUE(LineAlone({-3e38f, -1}, {3e38f, -2e37f}).empty());
  EXPECT_TRUE(LineAlone({NAN, 5}, {10, 5}).empty());
}

TEST_F(Graphics, LinesLeaveNoGapForAFillOnEitherSide) {
  // Diagonal and shallow lines across the screen; fill below each; nothing above may change.
  const std::vector<std::pair<WorldPoint, WorldPoint>> lines{
      {{0, 0}, {479, 479}}, {{0, 30}, {639, 250}}, {{0, 470}, {639, 0}}, {{100, 0}, {300, 479}}};
  for (const auto& [a, b] : lines) {
    Start(12);
    screen::DrawLine(a, b, 1);
    const auto line = PixelsOf(1);
    screen::SetPixel({0, 479}, 0);  // bottom-left corner, below every one of these lines
    screen::FloodFill(2, 1);
    int below = 0, above = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (line.count({x, y})) continue;
        // The side of the exact line the pixel is on.
        const double side =
            (double{b.x} - a.x) * (y - double{a.y}) - (double{b.y} - a.y) * (x - double{a.x});
        const bool pixelBelow = (b.x - a.x) >= 0 ? side > 0 : side < 0;
        if (pixelBelow) {
          ASSERT_EQ(At(x, y), 2) << "fill missed " << x << "," << y;
          ++below;
        } else {
          ASSERT_EQ(At(x, y), 0) << "fill leaked to " << x << "," << y;
          ++above;
        }
      }
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
  }
}

TEST_F(Graphics, DrawingOnAHiddenPageLeavesTheShownOneAlone) {
  Start(9, 1);
  screen::TheMachine().pixelsDirty = false;
  screen::DrawLine({0, 0}, {100, 100}, 3);
  screen::SetPixel({50, 10}, 0);
  screen::FloodFill(4, 3);
  EXPECT_FALSE(screen::TheMachine().pixelsDirty);
  EXPECT_EQ(std::count(Page(0).begin(), Page(0).end(), 0),
            static_cast<std::ptrdiff_t>(Page(0).size()));
  EXPECT_EQ(Page(1)[0], 3);
  EXPECT_EQ(Page(1)[static_cast<std::size_t>(300 * kWidth + 600)], 4);
  EXPECT_EQ(screen::ReadPixel(0, 0), 3);  // reading is from the active page
  // On the shown page drawing marks the picture changed; drawing what is there already does not.
  Start(12);
  screen::TheMachine().pixelsDirty = false;
  screen::SetPixel({5, 5}, 0);
  EXPECT_FALSE(screen::TheMachine().pixelsDirty);
  screen::DrawLine({5, 5}, {9, 9}, 6);
  EXPECT_TRUE(screen::TheMachine().pixelsDirty);
}

// --- Flood fill ---------------------------------------------------------------------------------

TEST_F(Graphics, AConcaveOutlineIsFilledCompletely) {
  // A U: the fill starts at the bottom of the left arm and must climb the right arm as well.
  Outline({{100, 100},
           {150, 100},
           {150, 250},
           {250, 250},
           {250, 100},
           {300, 100},
           {300, 300},
           {100, 300}},
          1);
  screen::SetPixel({120, 290}, 0);
  screen::FloodFill(2, 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inBox = x > 100 && x < 300 && y > 100 && y < 300;
      const bool inNotch = x >= 150 && x <= 250 && y <= 250;
      const uint8_t pixel = At(x, y);
      if (inBox && !inNotch) {
        ASSERT_EQ(pixel, 2) << x << "," << y;
      } else {
        ASSERT_NE(pixel, 2) << x << "," << y;
      }
    }
  }
  // A C opening to the right, filled from its upper arm: the fill has to run down and back up.
  Start(12);
  Outline({{300, 50},
           {500, 50},
           {500, 100},
           {350, 100},
           {350, 300},
           {500, 300},
           {500, 350},
           {300, 350}},
          7);
  screen::SetPixel({490, 60}, 0);
  screen::FloodFill(3, 7);
  EXPECT_EQ(At(490, 340), 3);
  EXPECT_EQ(At(320, 200), 3);
  EXPECT_EQ(At(400, 200), 0);  // inside the C's opening, outside the outline
  EXPECT_EQ(At(600, 60), 0);
}

TEST_F(Graphics, ASpanThatChangesNothingSeedsNothing) {
  Outline({{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 1);
  for (int y = 200; y <= 210; ++y)
    for (int x = 101; x < 300; ++x) Put(x, y, 2);  // a band already in the fill attribute
  screen::SetPixel({200, 150}, 0);
  screen::FloodFill(2, 1);
  EXPECT_EQ(At(200, 150), 2);
  EXPECT_EQ(At(101, 199), 2);
  EXPECT_EQ(At(200, 250), 0);  // beyond the band: not reached
  EXPECT_EQ(At(299, 299), 0);
}

TEST_F(Graphics, TheSeedsOwnSpanPropagatesEvenWhenAlreadyFilled) {
  // The inside is attribute 3 except the seed's row, which is already 0: the fill with 0 must
  // still pass through that row to both sides (as a tile's first fill does).
  Outline({{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 1);
  for (int y = 101; y < 300; ++y)
    for (int x = 101; x < 300; ++x) Put(x, y, y == 150 ? 0 : 3);
  screen::SetPixel({200, 150}, 0);
  screen::FloodFill(0, 1);
  for (int y = 101; y < 300; ++y)
    for (int x = 101; x < 300; ++x) ASSERT_EQ(At(x, y), 0) << x << "," << y;
  screen::FloodFill(5, 1);  // seeded at the same pen
  EXPECT_EQ(At(101, 101), 5);
  EXPECT_EQ(At(299, 299), 5);
  EXPECT_EQ(At(100, 200), 1);
  EXPECT_EQ(At(50, 50), 0);
}

TEST_F(Graphics, AFillStopsAtTheScreenEdgesAndMayUseTheBorderAttribute) {
  screen::SetPixel({320, 240}, 0);
  screen::FloodFill(4, 9);
  EXPECT_EQ(PixelsOf(4).size(), static_cast<std::size_t>(kWidth * kHeight));
  screen::FloodFill(9, 9);  // painting in the border attribute still ends
  EXPECT_EQ(PixelsOf(9).size(), static_cast<std::size_t>(kWidth * kHeight));
}

TEST_F(Graphics, ASeedOffTheScreenOrOnTheBorderPaintsNothing) {
  Outline({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, 1);
  const std::vector<uint8_t> before = Page();
  screen::SetPixel({-1, 30}, 1);
  screen::FloodFill(2, 1);
  EXPECT_EQ(Page(), before);
  screen::SetPixel({10, 30}, 1);  // on the outline
  screen::FloodFill(2, 1);
  EXPECT_EQ(Page(), before);
}

// Carves, on a page full of border (1), `rooms` rooms that a fill seeded at (0, 0) reaches all at
// the same depth: a spine down column 0 feeds each room through a zigzag whose length makes up for
// the room being higher. Each room is one long span between two rows of single-pixel runs, so
// every room queues some 600 seeds at once.
void CarveRooms(std::vector<uint8_t>& page, int rooms) {
  std::fill(page.begin(), page.end(), 1);
  const auto open = [&](int x, int y) { page[static_cast<std::size_t>(y * kWidth + x)] = 0; };
  for (int y = 0; y <= 4 * rooms; ++y) open(0, y);
  for (int j = 0; j < rooms; ++j) {
    const int middle = 4 * j + 2, top = middle - 1, bottom = middle + 1;
    const int delay = 4 * (rooms - 1 - j);  // zigzag columns; one step of depth per column
    const int start = 2;
    open(1, middle);
    for (int o = 0; o <= delay; o += 2) open(start + o, middle);
    for (int o = 0; o + 2 <= delay; o += 4)
      for (int k = 0; k <= 2; ++k) open(start + o + k, top);
    for (int o = 2; o + 2 <= delay; o += 4)
      for (int k = 0; k <= 2; ++k) open(start + o + k, bottom);
    for (int x = start + delay; x < kWidth; ++x) open(x, middle);
    for (int x = start + delay + 2; x < kWidth; x += 2) {
      open(x, top);
      open(x, bottom);
    }
  }
}

TEST_F(Graphics, AFillWhoseQueueOverflowsFailsOutOfMemory) {
  // Eight rooms queue about 4800 seeds at once: within the queue, and everything is filled.
  CarveRooms(Page(), 8);
  screen::SetPixel({0, 0}, 0);
  EXPECT_EQ(FailureOf([] { screen::FloodFill(2, 1); }), 0);
  EXPECT_TRUE(PixelsOf(0).empty());
  // Twenty-four rooms need about 14000 pending seeds.
  CarveRooms(Page(), 24);
  screen::TheMachine().pixelsDirty = false;
  EXPECT_EQ(FailureOf([] { screen::FloodFill(2, 1); }), screen::kOutOfMemory);
  EXPECT_EQ(At(0, 0), 2);  // what was painted before the queue ran out stays
  EXPECT_TRUE(screen::TheMachine().pixelsDirty);
}

}  // namespace
