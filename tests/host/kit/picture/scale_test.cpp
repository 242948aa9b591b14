// The picture's scaler (the window's and the page's): every source pixel a uniform block, at most
// one blended pixel at each block edge, nothing dropped; and the changed-area converter, which
// must leave the window exactly as a whole-frame conversion would over palette steps and mode
// switches.
#include "host/kit/picture/scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "host/kit/picture/layout.hpp"
#include "scale_fixture.hpp"

namespace {

using host::AxisMap;
using host::Rect;
using host::ScaleMap;
using testing_support::ExpectAreasHoldTheChanges;
using testing_support::Picture;
using testing_support::Surface;

struct AxisCase {
  int source, size;
};

class AxisMapTest : public testing::TestWithParam<AxisCase> {};

// Per source pixel, the first and last output pixels (inclusive) that read it: as their start
// pixel, or as the next one they blend in. A source pixel no output reads has last < first.
struct Reach {
  std::vector<int> first, last;
};
Reach ReachOf(const AxisMap& map, int sourceSize) {
  Reach reach{
      std::vector<int>(static_cast<std::size_t>(sourceSize), static_cast<int>(map.source.size())),
      std::vector<int>(static_cast<std::size_t>(sourceSize), -1)};
  for (std::size_t x = 0; x < map.source.size(); ++x) {
    for (const int source : {map.source[x], map.next[x] != 0 ? map.source[x] + 1 : map.source[x]}) {
      const auto s = static_cast<std::size_t>(source);
      reach.first[s] = std::min(reach.first[s], static_cast<int>(x));
      reach.last[s] = std::max(reach.last[s], static_cast<int>(x));
    }
  }
  return reach;
}

TEST_P(AxisMapTest, GivesEveryPixelAnEvenBlockBlendedOnlyAtItsEdges) {
  const AxisCase c = GetParam();
  const AxisMap map = host::MakeAxisMap(c.source, c.size);
  ASSERT_EQ(map.source.size(), static_cast<std::size_t>(c.size));
  ASSERT_EQ(map.next.size(), static_cast<std::size_t>(c.size));
  // Every output pixel reads source pixels that exist.
  for (int x = 0; x < c.size; ++x) {
    const auto i = static_cast<std::size_t>(x);
    ASSERT_GE(map.source[i], 0);
    ASSERT_LT(map.source[i] + (map.next[i] > 0 ? 1 : 0), c.source);
  }
  const Reach reach = ReachOf(map, c.source);
  // How much of the output each source pixel covers (in 256ths) and how many output pixels it
  // mostly fills.
  std::vector<int> cover(static_cast<std::size_t>(c.source), 0),
      mostly(static_cast<std::size_t>(c.source), 0);
  for (int x = 0; x < c.size; ++x) {
    const auto i = static_cast<std::size_t>(x);
    const int source = map.source[i], weight = map.next[i];
    cover[static_cast<std::size_t>(source)] += 256 - weight;
    if (weight > 0) cover[static_cast<std::size_t>(source + 1)] += weight;
    ++mostly[static_cast<std::size_t>(weight > 128 ? source + 1 : source)];
    if (weight > 0) {
      // A blended pixel is the last of its block and the first of the next.
      EXPECT_EQ(reach.last[static_cast<std::size_t>(source)], x);
      EXPECT_EQ(reach.first[static_cast<std::size_t>(source + 1)], x);
    }
    if (x > 0) {
      EXPECT_GE(source, map.source[i - 1]) << "out of order at " << x;
    }
  }
  const double block = 256.0 * c.size / c.source;
  for (int s = 0; s < c.source; ++s) {
    // Each source pixel covers its share of the output, within rounding at its two edges.
    EXPECT_NEAR(cover[static_cast<std::size_t>(s)], block, 2.0) << "source pixel " << s;
    // and is read by some output pixel: nothing is dropped.
    EXPECT_LE(reach.first[static_cast<std::size_t>(s)], reach.last[static_cast<std::size_t>(s)]);
  }
  // The map's own reach per source pixel is the one its outputs read.
  EXPECT_EQ(map.first, reach.first);
  EXPECT_EQ(map.last, reach.last);
  const auto [fewest, most] = std::minmax_element(mostly.begin(), mostly.end());
  EXPECT_LE(*most - *fewest, 1) << "blocks of uneven width";
  EXPECT_EQ(map.whole, c.size % c.source == 0);
  if (map.whole) {
    EXPECT_TRUE(std::all_of(map.next.begin(), map.next.end(), [](uint16_t w) { return w == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AxisMapTest,
                         testing::Values(AxisCase{320, 640}, AxisCase{320, 533},
                                         AxisCase{320, 1440}, AxisCase{200, 480},
                                         AxisCase{200, 1080}, AxisCase{350, 480},
                                         AxisCase{350, 825}, AxisCase{348, 600}, AxisCase{720, 800},
                                         AxisCase{640, 640}, AxisCase{480, 1079}, AxisCase{7, 10}));

TEST(AxisMap, ShrinkingKeepsTheSourcePixelUnderEachCentre) {
  const AxisMap map = host::MakeAxisMap(8, 4);
  EXPECT_EQ(map.source, (std::vector<int>{1, 3, 5, 7}));
  EXPECT_TRUE(std::all_of(map.next.begin(), map.next.end(), [](uint16_t w) { return w == 0; }));
  // The source pixels no output reads reach none, and a range of them the outputs between.
  EXPECT_EQ(map.first, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(map.last, (std::vector<int>{-1, 0, 0, 1, 1, 2, 2, 3}));
}

TEST(ScaleIndexed, BlendsTheOnePixelWhereTwoBlocksMeet) {
  // Two source pixels, black and white, in three output pixels: the middle one is half of each.
  const std::vector<uint8_t> indices = {0, 1};
  std::array<uint32_t, 256> lookup{};
  lookup[1] = 0x00FFFFFF;
  const ScaleMap map = host::MakeScaleMap(2, 1, {1, 0, 3, 1});
  Surface surface(5, 1);
  host::ScaleIndexed(indices, lookup, map, surface.target());
  EXPECT_EQ(surface.pixels,
            (std::vector<uint32_t>{0xDEADBEEF, 0, 0x007F7F7F, 0x00FFFFFF, 0xDEADBEEF}));
}

TEST(ScaleIndexed, WholeNumbersRepeatEachPixelWithoutBlending) {
  const std::vector<uint8_t> indices = {1, 2, 3, 4};
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = 0x010101u * static_cast<uint32_t>(i);
  const ScaleMap map = host::MakeScaleMap(2, 2, {0, 0, 4, 2});
  Surface surface(4, 2);
  host::ScaleIndexed(indices, lookup, map, surface.target());
  EXPECT_EQ(surface.pixels, (std::vector<uint32_t>{0x010101, 0x010101, 0x020202, 0x020202,  //
                                                   0x030303, 0x030303, 0x040404, 0x040404}));
}

TEST(ScaleChanged, LeavesTheWindowAsAWholeConversionOfTheNewPixelsWould) {
  struct Case {
    int sourceWidth, sourceHeight, windowWidth, windowHeight;
    host::Scaling scaling;
  };
  // Blended columns and rows (sharp at odd sizes), whole numbers, and shrinking both ways.
  const std::vector<Case> cases = {
      {720, 348, 1280, 960, host::Scaling::Sharp},  {640, 350, 1000, 700, host::Scaling::Sharp},
      {640, 200, 1920, 1080, host::Scaling::Sharp}, {320, 200, 640, 400, host::Scaling::Integer},
      {640, 480, 300, 200, host::Scaling::Sharp},   {7, 5, 10, 9, host::Scaling::Sharp}};
  std::mt19937 random(11);
  std::vector<Rect> areas;
  for (const Case& c : cases) {
    const Rect place =
        host::PictureRect(c.sourceWidth, c.sourceHeight, c.windowWidth, c.windowHeight, c.scaling);
    const ScaleMap map = host::MakeScaleMap(c.sourceWidth, c.sourceHeight, place);
    std::array<uint32_t, 256> lookup{};
    for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint32_t>(random());
    std::vector<uint8_t> indices = Picture(c.sourceWidth, c.sourceHeight, random);
    Surface drawn(c.windowWidth, c.windowHeight), whole(c.windowWidth, c.windowHeight);
    host::ScaleIndexed(indices, lookup, map, drawn.target());
    const int last = c.sourceWidth * c.sourceHeight - 1;
    // Scattered single pixels; the four corners; whole first and last rows and columns; a run
    // of pixels set to what they already are (nothing to write); a whole new picture.
    const auto scattered = [&](std::vector<uint8_t>& p) {
      std::uniform_int_distribution<int> at(0, last);
      for (int n = 0; n < 12; ++n) p[static_cast<std::size_t>(at(random))] ^= 1;
    };
    const auto corners = [&](std::vector<uint8_t>& p) {
      for (const int i : {0, c.sourceWidth - 1, last - c.sourceWidth + 1, last})
        p[static_cast<std::size_t>(i)] ^= 2;
    };
    const auto edges = [&](std::vector<uint8_t>& p) {
      for (int x = 0; x < c.sourceWidth; ++x) {
        p[static_cast<std::size_t>(x)] ^= 3;
        p[static_cast<std::size_t>(last - x)] ^= 3;
      }
      for (int y = 0; y < c.sourceHeight; ++y) {
        p[static_cast<std::size_t>(y * c.sourceWidth)] ^= 4;
        p[static_cast<std::size_t>(y * c.sourceWidth + c.sourceWidth - 1)] ^= 4;
      }
    };
    const auto everything = [&](std::vector<uint8_t>& p) {
      p = Picture(c.sourceWidth, c.sourceHeight, random);
    };
    const std::vector<std::pair<std::string, std::function<void(std::vector<uint8_t>&)>>> changes =
        {{"scattered pixels", scattered},
         {"corners", corners},
         {"edges", edges},
         {"every pixel", everything}};
    const std::string size = std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) +
                             " in " + std::to_string(c.windowWidth) + "x" +
                             std::to_string(c.windowHeight);
    for (const auto& [name, change] : changes) {
      const std::vector<uint8_t> before = indices;
      change(indices);
      const std::vector<uint32_t> previous = drawn.pixels;
      host::ScaleChanged(before, indices, lookup, map, drawn.target(), areas);
      whole.pixels = drawn.pixels;  // outside the place both keep what they had
      host::ScaleIndexed(indices, lookup, map, whole.target());
      ASSERT_EQ(drawn.pixels, whole.pixels) << size << ", " << name;
      ExpectAreasHoldTheChanges(areas, place, c.windowWidth, previous, drawn.pixels,
                                size + ", " + name);
      // Enlarged, every source pixel is read, so every change shows (shrunk, a corner need not).
      if (place.width >= c.sourceWidth && place.height >= c.sourceHeight) {
        ASSERT_FALSE(areas.empty()) << size << ", " << name;
      }
    }
    // The same pixels again: nothing written, nothing pushed.
    const std::vector<uint32_t> previous = drawn.pixels;
    host::ScaleChanged(indices, indices, lookup, map, drawn.target(), areas);
    EXPECT_TRUE(areas.empty()) << size;
    EXPECT_EQ(drawn.pixels, previous) << size;
  }
}

TEST(ScaleChanged, WritesOnlyTheBlocksThatReadAChangedPixel) {
  // One pixel in the middle of a 16 x 16 picture at 2.5 times: its block and the blended edge
  // pixels around it, no more than 4 x 4 outputs; every other pixel is left alone.
  std::vector<uint8_t> before(16 * 16, 5), after = before;
  after[8 * 16 + 8] = 6;
  std::array<uint32_t, 256> lookup{};
  lookup[5] = 0x00112233;
  lookup[6] = 0x00445566;
  const ScaleMap map = host::MakeScaleMap(16, 16, {0, 0, 40, 40});
  Surface surface(40, 40);
  std::vector<Rect> areas;
  host::ScaleChanged(before, after, lookup, map, surface.target(), areas);
  int written = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (surface.pixels[static_cast<std::size_t>(y * 40 + x)] == 0xDEADBEEF) continue;
      ++written;
      EXPECT_TRUE(x >= 20 && x <= 22 && y >= 20 && y <= 22) << x << ", " << y;
    }
  }
  EXPECT_EQ(written, 9);  // 8 * 2.5 = 20 to 9 * 2.5 = 22.5: two whole outputs and a blended one
  EXPECT_EQ(areas, (std::vector<Rect>{{20, 20, 3, 3}}));
}

}  // namespace
