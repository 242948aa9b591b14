// The kit's painter: the keys it steps colours by must describe the pixels shown, also when the
// caller showed other pixels itself (the window's X server pair), and a step of colours no pixel
// shows writes nothing.
#include "host/kit/picture/painter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"

namespace {

using host::Painter;
using host::Rect;

constexpr int kWidth = 8, kHeight = 6;
// Not a whole-number factor, so that the keys hold mixes as well as pure attributes.
constexpr Rect kPlace{0, 0, 21, 17};

std::array<uint32_t, 256> Lookup(uint32_t base) {
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i)
    lookup[i] = base + static_cast<uint32_t>(i) * 0x010203u;
  return lookup;
}

// A picture of attributes 0-2; `third` puts attribute 2 in its right half.
std::vector<uint8_t> Picture(bool third) {
  std::vector<uint8_t> indices(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      indices[static_cast<std::size_t>(y) * kWidth + x] =
          static_cast<uint8_t>(third && x >= kWidth / 2 ? 2 : (x + y) % 2);
  return indices;
}

struct Window {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<std::size_t>(21) * 17, 0);
  host::Target target() { return {reinterpret_cast<uint8_t*>(pixels.data()), kPlace.width * 4}; }
};

std::vector<uint32_t> Whole(const std::vector<uint8_t>& indices,
                            const std::array<uint32_t, 256>& lookup) {
  Window window;
  host::ScaleIndexed(indices, lookup, host::MakeScaleMap(kWidth, kHeight, kPlace), window.target());
  return window.pixels;
}

TEST(PainterTest, KeysFollowPixelsTheCallerShowed) {
  const std::vector<uint8_t> first = Picture(false), second = Picture(true);
  std::array<uint32_t, 256> lookup = Lookup(0x100000);
  Painter painter;
  Window window;
  EXPECT_EQ(painter.Paint(first, kWidth, kHeight, false, lookup, kPlace, window.target(), false),
            Painter::Painted::Whole);
  lookup[1] += 0x40;  // keys built for the first picture
  EXPECT_EQ(painter.Paint(first, kWidth, kHeight, true, lookup, kPlace, window.target(), false),
            Painter::Painted::Recoloured);
  EXPECT_EQ(window.pixels, Whole(first, lookup));

  // The caller shows the second picture by the painter's redraws, outside a Paint.
  std::vector<Rect> areas;
  painter.redraws().Draw(second, lookup, painter.map(), window.target(), areas);
  painter.Took(lookup, false);
  lookup[2] += 0x40;  // shown only by the second picture
  EXPECT_EQ(painter.Paint(second, kWidth, kHeight, true, lookup, kPlace, window.target(), false),
            Painter::Painted::Recoloured);
  EXPECT_EQ(window.pixels, Whole(second, lookup));
  EXPECT_FALSE(painter.areas().empty());
}

TEST(PainterTest, StepOfColoursNoPixelShowsWritesNothing) {
  const std::vector<uint8_t> first = Picture(false), second = Picture(true);
  std::array<uint32_t, 256> lookup = Lookup(0x200000);
  Painter painter;
  Window window;
  painter.Paint(first, kWidth, kHeight, false, lookup, kPlace, window.target(), false);
  EXPECT_EQ(painter.Paint(second, kWidth, kHeight, false, lookup, kPlace, window.target(), false),
            Painter::Painted::Redrawn);
  const std::vector<uint32_t> before = window.pixels;
  lookup[7] += 0x40;  // no pixel shows attribute 7
  EXPECT_EQ(painter.Paint(second, kWidth, kHeight, true, lookup, kPlace, window.target(), false),
            Painter::Painted::Nothing);
  EXPECT_TRUE(painter.areas().empty());
  EXPECT_EQ(window.pixels, before);
  EXPECT_EQ(window.pixels, Whole(second, lookup));
}

}  // namespace

// A new height alone (640 x 350 to 640 x 200 in the same 4:3 place) is a new row map: the next
// draw is whole, as a first draw of that picture at that place would be.
TEST(PainterTest, ANewSizeInTheSamePlaceIsDrawnWithItsOwnMap) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{kWidth, 4}, Size{5, kHeight}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const std::vector<uint8_t> first = Picture(true);
    std::vector<uint8_t> second(static_cast<std::size_t>(size.width) * size.height);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i % 3);
    const std::array<uint32_t, 256> lookup = Lookup(0x300000);
    Painter painter;
    Window window;
    painter.Paint(first, kWidth, kHeight, false, lookup, kPlace, window.target(), false);
    EXPECT_EQ(painter.Paint(second, size.width, size.height, false, lookup, kPlace, window.target(),
                            false),
              Painter::Painted::Whole);
    Window fresh;
    host::ScaleIndexed(second, lookup, host::MakeScaleMap(size.width, size.height, kPlace),
                       fresh.target());
    EXPECT_EQ(window.pixels, fresh.pixels);
    EXPECT_EQ(painter.map().sourceHeight, size.height);
    EXPECT_EQ(painter.map().sourceWidth, size.width);
  }
}
