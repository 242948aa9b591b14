// The picture's scaler (the window's and the page's): every source pixel a uniform block, at most
// one blended pixel at each block edge, nothing dropped; and the changed-area converter, which
// must leave the window exactly as a whole-frame conversion would over palette steps and mode
// switches.
#include "host/kit/picture/scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "host/kit/picture/layout.hpp"

namespace {

using host::AxisMap;
using host::Rect;
using host::ScaleMap;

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

// A surface of `width` x `height` 32-bit pixels, filled with a colour nobody draws.
struct Surface {
  int width, height;
  std::vector<uint32_t> pixels;
  Surface(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0xDEADBEEF) {}
  host::Target target() { return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4}; }
};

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

// A picture of runs of a few attributes, as the tiles make.
std::vector<uint8_t> Picture(int width, int height, std::mt19937& random) {
  std::vector<uint8_t> indices(static_cast<std::size_t>(width * height));
  std::uniform_int_distribution<int> attribute(0, 15), length(1, 12);
  for (std::size_t i = 0; i < indices.size();) {
    const auto value = static_cast<uint8_t>(attribute(random));
    for (int n = length(random); n > 0 && i < indices.size(); --n) indices[i++] = value;
  }
  return indices;
}

TEST(ColourKeys, RecolouringLeavesTheWindowAsAWholeConversionWould) {
  struct Step {
    int sourceWidth, sourceHeight;  // a mode switch when they change
    host::Scaling scaling;
  };
  const std::vector<Step> modes = {
      {320, 200, host::Scaling::Sharp},   {640, 350, host::Scaling::Sharp},
      {640, 480, host::Scaling::Integer}, {320, 200, host::Scaling::Integer},
      {720, 348, host::Scaling::Sharp},   {640, 200, host::Scaling::Sharp}};
  const std::vector<std::pair<int, int>> windows = {
      {640, 480}, {1000, 700}, {300, 200}, {1920, 1080}};
  std::mt19937 random(7);
  std::vector<Rect> areas;
  for (const auto& [windowWidth, windowHeight] : windows) {
    Surface recoloured(windowWidth, windowHeight), whole(windowWidth, windowHeight);
    for (const Step& mode : modes) {
      const std::vector<uint8_t> indices = Picture(mode.sourceWidth, mode.sourceHeight, random);
      const Rect place = host::PictureRect(mode.sourceWidth, mode.sourceHeight, windowWidth,
                                           windowHeight, mode.scaling);
      const ScaleMap map = host::MakeScaleMap(mode.sourceWidth, mode.sourceHeight, place);
      std::array<uint32_t, 256> lookup{};
      for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint32_t>(random());
      // The mode switch converts the whole frame; the palette steps recolour.
      host::ScaleIndexed(indices, lookup, map, recoloured.target());
      host::ColourKeys keys;
      keys.Build(indices, map);
      for (int step = 0; step < 8; ++step) {
        // Attributes 1-14 rotate, as the palette does; 0 and 15 keep their colours.
        const std::array<uint32_t, 256> before = lookup;
        for (std::size_t i = 1; i <= 14; ++i) lookup[i] = before[i == 14 ? 1 : i + 1];
        if (step == 3) lookup[1] = before[1];   // an attribute that happens to keep its colour
        if (step == 5) lookup[0] = ~before[0];  // one the plan did not cover so far
        if (step == 1) {
          // A whole conversion (a redraw of the window) shows attribute 15 in a new colour
          // between two steps, so this step's changes leave it out.
          std::array<uint32_t, 256> redrawn = before;
          redrawn[15] = ~before[15];
          host::ScaleIndexed(indices, redrawn, map, recoloured.target());
          lookup[15] = redrawn[15];
        }
        std::array<bool, 256> changed{};
        for (std::size_t i = 0; i < changed.size(); ++i) changed[i] = lookup[i] != before[i];
        if (step == 1) changed[15] = false;
        const std::vector<uint32_t> previous = recoloured.pixels;
        keys.Recolour(lookup, changed, recoloured.target(), areas);
        whole.pixels = recoloured.pixels;  // outside the place both keep what they had
        host::ScaleIndexed(indices, lookup, map, whole.target());
        ASSERT_EQ(recoloured.pixels, whole.pixels)
            << mode.sourceWidth << "x" << mode.sourceHeight << " in " << windowWidth << "x"
            << windowHeight << ", step " << step;
        // The areas pushed to the window lie in the place, and every pixel that changed is in one.
        std::vector<bool> pushed(recoloured.pixels.size(), false);
        for (const Rect& area : areas) {
          ASSERT_GE(area.x, place.x);
          ASSERT_GE(area.y, place.y);
          ASSERT_LE(area.x + area.width, place.x + place.width);
          ASSERT_LE(area.y + area.height, place.y + place.height);
          for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
              pushed[static_cast<std::size_t>(y * windowWidth + x)] = true;
        }
        for (std::size_t i = 0; i < pushed.size(); ++i)
          ASSERT_TRUE(pushed[i] || recoloured.pixels[i] == previous[i])
              << "pixel " << i % static_cast<std::size_t>(windowWidth) << ", "
              << i / static_cast<std::size_t>(windowWidth) << " changed outside the areas, step "
              << step;
      }
      // Nothing changed: nothing written.
      keys.Recolour(lookup, {}, recoloured.target(), areas);
      EXPECT_TRUE(areas.empty());
    }
  }
}

// Checks that every area lies in `place` and that every pixel that differs between `before` and
// `after` lies in one.
void ExpectAreasHoldTheChanges(const std::vector<Rect>& areas, const Rect& place, int windowWidth,
                               const std::vector<uint32_t>& before,
                               const std::vector<uint32_t>& after, const std::string& where) {
  std::vector<bool> pushed(after.size(), false);
  for (const Rect& area : areas) {
    ASSERT_GE(area.x, place.x) << where;
    ASSERT_GE(area.y, place.y) << where;
    ASSERT_LE(area.x + area.width, place.x + place.width) << where;
    ASSERT_LE(area.y + area.height, place.y + place.height) << where;
    for (int y = area.y; y < area.y + area.height; ++y)
      for (int x = area.x; x < area.x + area.width; ++x)
        pushed[static_cast<std::size_t>(y * windowWidth + x)] = true;
  }
  for (std::size_t i = 0; i < pushed.size(); ++i)
    ASSERT_TRUE(pushed[i] || after[i] == before[i])
        << "pixel " << i % static_cast<std::size_t>(windowWidth) << ", "
        << i / static_cast<std::size_t>(windowWidth) << " changed outside the areas, " << where;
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

TEST(Redraws, GoingBackAndForthLeavesTheWindowAsAWholeConversionWould) {
  struct Case {
    int sourceWidth, sourceHeight, windowWidth, windowHeight;
    host::Scaling scaling;
  };
  // Blended both ways (hercules at 1280 x 960), whole numbers, shrinking, and a tiny picture.
  const std::vector<Case> cases = {{720, 348, 1280, 960, host::Scaling::Sharp},
                                   {640, 350, 1000, 700, host::Scaling::Sharp},
                                   {320, 200, 640, 400, host::Scaling::Integer},
                                   {640, 480, 300, 200, host::Scaling::Sharp},
                                   {7, 5, 10, 9, host::Scaling::Sharp}};
  std::mt19937 random(5);
  std::vector<Rect> areas;
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) +
                             " in " + std::to_string(c.windowWidth) + "x" +
                             std::to_string(c.windowHeight);
    const Rect place =
        host::PictureRect(c.sourceWidth, c.sourceHeight, c.windowWidth, c.windowHeight, c.scaling);
    const ScaleMap map = host::MakeScaleMap(c.sourceWidth, c.sourceHeight, place);
    std::array<uint32_t, 256> lookup{};
    for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint32_t>(random());
    // Outlines (attribute 1) over a background of 0 and 2, drawn and then drawn over in 0; a
    // third picture with one pixel more.
    const std::vector<uint8_t> blank = [&] {
      std::vector<uint8_t> p = Picture(c.sourceWidth, c.sourceHeight, random);
      for (uint8_t& index : p) index = index < 8 ? 0 : 2;
      return p;
    }();
    std::vector<uint8_t> outlined = blank;
    for (int y = 0; y < c.sourceHeight; ++y) {
      outlined[static_cast<std::size_t>(y * c.sourceWidth + (y * 3) % c.sourceWidth)] = 1;
      outlined[static_cast<std::size_t>(y * c.sourceWidth + c.sourceWidth - 1 -
                                        y % c.sourceWidth)] = 1;
    }
    std::vector<uint8_t> third = outlined;
    third[third.size() / 2] = 3;
    Surface drawn(c.windowWidth, c.windowHeight), whole(c.windowWidth, c.windowHeight);
    host::ScaleIndexed(blank, lookup, map, drawn.target());
    host::Redraws redraws;
    redraws.Showing(blank);
    // What each picture of a pair looked like the first time it was shown whole: a page keeps it
    // under its version and number and shows it again from there.
    std::map<std::pair<uint32_t, int>, std::vector<uint32_t>> pairPictures;
    const auto step = [&](const std::vector<uint8_t>& indices, bool copied,
                          const std::string& what) {
      const std::vector<uint32_t> previous = drawn.pixels;
      redraws.Draw(indices, lookup, map, drawn.target(), areas);
      whole.pixels = drawn.pixels;  // outside the place both keep what they had
      host::ScaleIndexed(indices, lookup, map, whole.target());
      ASSERT_EQ(drawn.pixels, whole.pixels) << size << ", " << what;
      ExpectAreasHoldTheChanges(areas, place, c.windowWidth, previous, drawn.pixels,
                                size + ", " + what);
      EXPECT_EQ(redraws.copied(), copied) << size << ", " << what;
      if (copied) {
        EXPECT_NE(redraws.pairShown(), 0) << size << ", " << what;
      }
      if (redraws.pairShown() != 0) {
        const auto [kept, first] =
            pairPictures.try_emplace({redraws.pairVersion(), redraws.pairShown()}, drawn.pixels);
        EXPECT_TRUE(first || kept->second == drawn.pixels)
            << size << ", " << what << ": picture " << redraws.pairShown() << " of pair "
            << redraws.pairVersion() << " looks otherwise than when it was kept";
      }
      EXPECT_TRUE(std::equal(indices.begin(), indices.end(), redraws.shown().begin(),
                             redraws.shown().end()))
          << size << ", " << what;
    };
    // Converted until the window returns to the picture before the last; copied from then on.
    step(outlined, false, "outlines drawn");
    step(blank, false, "drawn over, kept");
    step(outlined, true, "outlines copied");
    step(blank, true, "drawn over, copied");
    step(outlined, true, "outlines copied again");
    // Another picture is converted; the pair still serves once the window is back on it.
    step(third, false, "a third picture");
    step(outlined, false, "back to the outlines");
    step(blank, true, "the pair again");
    // An attribute neither picture shows takes a new colour: the pair holds.
    lookup[200] = ~lookup[200];
    step(outlined, true, "an unshown colour moved");
    // One they show does: converted again, and kept again once both are seen with it.
    lookup[1] = ~lookup[1];
    host::ScaleIndexed(outlined, lookup, map, drawn.target());
    redraws.Showing(outlined);
    step(blank, false, "a shown colour moved");
    step(outlined, false, "kept with the new colour");
    step(blank, true, "copied with the new colour");
    // A whole conversion of one of the pair (the window damaged) keeps it serving.
    host::ScaleIndexed(blank, lookup, map, drawn.target());
    redraws.Showing(blank);
    step(outlined, true, "copied after a whole conversion");
    // The same picture again: nothing written.
    step(outlined, false, "the same picture");
    EXPECT_TRUE(areas.empty()) << size;
  }
}

TEST(ColourKeys, DescribesBlendsOfOneAttributeAsThatAttribute) {
  // Wide areas of one attribute make no mixes inside them, only along their edges: two areas
  // side by side at 2.25 times have one mix, in the column where they meet (31 * 2.25 = 69.75),
  // though a quarter of the columns and rows blend.
  std::vector<uint8_t> indices(64 * 48);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i % 64 < 31 ? 3 : 9;
  const ScaleMap map = host::MakeScaleMap(64, 48, {0, 0, 144, 108});
  host::ColourKeys keys;
  keys.Build(indices, map);
  EXPECT_EQ(keys.mixes(), 1U);
  ASSERT_EQ(map.columns.source[69], 30);
  const uint32_t weight = map.columns.next[69];
  ASSERT_EQ(weight, 64U);  // a quarter of output pixel 69 lies in source column 31
  std::array<uint32_t, 256> lookup{};
  lookup[3] = 0x00FF0000;
  lookup[9] = 0x000000FF;
  const uint32_t expected = ((0xFFu * (256 - weight)) >> 8) << 16 | (0xFFu * weight) >> 8;
  EXPECT_EQ(host::MixColour({3, 9, 3, 9, static_cast<uint8_t>(weight), 0}, lookup), expected);
  // Only attribute 9 changes: its area and the mix are written, attribute 3's area is not.
  Surface surface(144, 108);
  std::array<bool, 256> changed{};
  changed[9] = true;
  std::vector<Rect> areas;
  keys.Recolour(lookup, changed, surface.target(), areas);
  for (int y : {0, 50, 107}) {
    const auto row = static_cast<std::size_t>(y * 144);
    EXPECT_EQ(surface.pixels[row + 68], 0xDEADBEEFu) << "row " << y;
    EXPECT_EQ(surface.pixels[row + 69], expected) << "row " << y;
    EXPECT_EQ(surface.pixels[row + 70], 0x000000FFu) << "row " << y;
    EXPECT_EQ(surface.pixels[row + 143], 0x000000FFu) << "row " << y;
  }
  ASSERT_FALSE(areas.empty());
  for (const Rect& area : areas) EXPECT_GE(area.x, 69);
}

}  // namespace
