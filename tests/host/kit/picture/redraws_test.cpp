// Redraws back and forth between two pictures: copied from what is kept, the window as a whole
// conversion would leave it.
#include "host/kit/picture/redraws.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"
#include "scale_fixture.hpp"

namespace {

using host::Rect;
using host::ScaleMap;
using testing_support::ExpectAreasHoldTheChanges;
using testing_support::Picture;
using testing_support::Surface;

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

}  // namespace
