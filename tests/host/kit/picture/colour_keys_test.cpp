// Palette steps by colour keys: recolouring leaves the window as a whole conversion would, and a
// blend of one attribute is that attribute.
#include "host/kit/picture/colour_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"
#include "scale_fixture.hpp"

namespace {

using host::Rect;
using host::ScaleMap;
using testing_support::Picture;
using testing_support::Surface;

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
