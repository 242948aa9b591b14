// The page's canvas pixels: after any run of palette steps, redraws (two pictures in turn among
// them), new pictures and resizes, exactly what a whole conversion of the picture gives, with
// every pixel that changed inside the box the step reports; each pixel's bytes R, G, B, 255.
#include "host/web/canvas.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using host::Colour8;
using host::Rect;

std::array<uint32_t, 256> PixelsOf(const std::array<Colour8, 256>& colours) {
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::array<uint8_t, 4> bytes{colours[i].r, colours[i].g, colours[i].b, 255};
    std::memcpy(&lookup[i], bytes.data(), bytes.size());
  }
  return lookup;
}

// The canvas as a whole conversion of the picture shows it.
std::vector<uint32_t> Whole(const std::vector<uint8_t>& indices, int sourceWidth, int sourceHeight,
                            const std::array<Colour8, 256>& colours, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const host::ScaleMap map = host::MakeScaleMap(sourceWidth, sourceHeight, {0, 0, width, height});
  host::ScaleIndexed(indices, PixelsOf(colours), map,
                     {reinterpret_cast<uint8_t*>(pixels.data()), width * 4});
  return pixels;
}

// Every pixel that differs between `before` and `after` lies in `box`.
std::string ChangedOutside(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                           int width, const Rect& box) {
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
    if (before[i] != after[i] &&
        !(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height))
      return "pixel " + std::to_string(x) + "," + std::to_string(y) + " changed outside the box";
  }
  return "";
}

TEST(Canvas, HoldsEachPixelAsTheCanvasBytesRgbOpaque) {
  host::web::Canvas canvas;
  EXPECT_EQ(canvas.Resize(4, 2), (Rect{}));  // no picture yet: nothing to write
  std::array<Colour8, 256> colours{};
  colours[1] = {0x12, 0x34, 0x56};
  colours[2] = {0xAB, 0xCD, 0xEF};
  const std::vector<uint8_t> indices = {1, 2};
  EXPECT_EQ(canvas.Draw(indices, 2, 1, colours), (Rect{0, 0, 4, 2}));
  std::array<uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &canvas.pixels()[0], 4);
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 255}));
  std::memcpy(bytes.data(), &canvas.pixels()[3], 4);
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0xAB, 0xCD, 0xEF, 255}));
  EXPECT_EQ(canvas.Draw(indices, 2, 1, colours), (Rect{}));  // nothing changed
}

TEST(Canvas, StepsAndRedrawsGiveWhatAWholeConversionGives) {
  std::mt19937 random(7);
  host::web::Canvas canvas;
  int sourceWidth = 64, sourceHeight = 48, width = 150, height = 113;
  std::array<Colour8, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13),
                  static_cast<uint8_t>(255 - i)};
  // A picture of blocks of a few attributes, as the machine's pictures are.
  auto picture = [&](int w, int h) {
    std::vector<uint8_t> indices(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        indices[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>((x / 5 + y / 3) % 12);
    return indices;
  };
  std::vector<uint8_t> indices = picture(sourceWidth, sourceHeight);
  std::vector<uint8_t> outlined = indices;  // a second picture, shown in turn with the first
  for (int x = 10; x < 50; ++x) outlined[static_cast<std::size_t>(20) * sourceWidth + x] = 200;
  canvas.Resize(width, height);
  for (int step = 0; step < 120; ++step) {
    const std::vector<uint32_t> before = canvas.pixels();
    Rect box;
    std::string what;
    switch (random() % 6) {
      case 0:
      case 1:  // a palette step: a few attributes move
        what = "palette step";
        for (int n = 0; n < 3; ++n)
          colours[random() % 13] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                    static_cast<uint8_t>(random())};
        if (random() % 3 == 0) colours[200] = {static_cast<uint8_t>(random()), 0, 0};
        box = canvas.Draw(indices, sourceWidth, sourceHeight, colours, /*sameIndices=*/true);
        break;
      case 2:  // the two pictures in turn
        what = "redraw in turn";
        std::swap(indices, outlined);
        box = canvas.Draw(indices, sourceWidth, sourceHeight, colours);
        break;
      case 3:  // a few pixels change, and perhaps a colour with them
        what = "changed pixels";
        for (int n = 0; n < 4; ++n) indices[random() % indices.size()] = random() % 16;
        if (random() % 2 == 0) colours[random() % 16].g ^= 0x55;
        box = canvas.Draw(indices, sourceWidth, sourceHeight, colours);
        break;
      case 4:  // the canvas takes another size
        what = "resize";
        width = 40 + static_cast<int>(random() % 200);
        height = 30 + static_cast<int>(random() % 150);
        box = canvas.Resize(width, height);
        EXPECT_EQ(box, (Rect{0, 0, width, height})) << "step " << step;
        break;
      default:  // another mode: a picture of another size
        what = "new picture";
        if (random() % 4 == 0) {
          sourceWidth = 32 + static_cast<int>(random() % 64);
          sourceHeight = 24 + static_cast<int>(random() % 48);
          indices = picture(sourceWidth, sourceHeight);
          outlined = indices;
          outlined[random() % outlined.size()] = 200;
        }
        box = canvas.Draw(indices, sourceWidth, sourceHeight, colours);
        break;
    }
    ASSERT_EQ(canvas.width(), width);
    ASSERT_EQ(canvas.pixels(), Whole(indices, sourceWidth, sourceHeight, colours, width, height))
        << what << " at step " << step;
    if (what != "resize" && before.size() == canvas.pixels().size()) {
      EXPECT_EQ(ChangedOutside(before, canvas.pixels(), width, box), "")
          << what << " at step " << step;
    }
    EXPECT_TRUE(
        std::equal(indices.begin(), indices.end(), canvas.shown().begin(), canvas.shown().end()));
  }
}

}  // namespace
