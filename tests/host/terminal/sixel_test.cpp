// The sixel encoder, read back by a decoder of its own: every picture kind decodes to its pixels
// in their colours, a step's image changes exactly the pixels whose colour moved, a terminal with
// few colour registers gets several images, and the placement follows the window's scaling.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal/sixel.hpp"

namespace host::terminal {
namespace {

// A colour as the terminal holds it after a sixel definition: percent per component.
struct Percent {
  int r = -1, g = -1, b = -1;
  friend bool operator==(const Percent&, const Percent&) = default;
};

Percent PercentOf(Colour8 colour) {
  return {SixelPercent(colour.r), SixelPercent(colour.g), SixelPercent(colour.b)};
}

// Just enough of a sixel terminal: images drawn from the cursor's corner (cell (0, 0) here) on a
// canvas kept between images, transparent where they set nothing.
class SixelCanvas {
 public:
  SixelCanvas(int width, int height) : width_(width), pixels_(std::size_t(width) * height) {}

  // Draws every image in `bytes`; false (and a failure) where the stream is malformed.
  void Draw(const std::string& bytes) {
    std::size_t at = 0;
    while ((at = bytes.find("\x1bP", at)) != std::string::npos) {
      const std::size_t q = bytes.find('q', at);
      const std::size_t end = bytes.find("\x1b\\", at);
      ASSERT_NE(q, std::string::npos);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(bytes.substr(at, q - at), "\x1bP0;1;0");  // transparent background
      Image(bytes.substr(q + 1, end - q - 1));
      ++images;
      at = end + 2;
    }
  }
  Percent At(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  int images = 0;

 private:
  int Number(const std::string& data, std::size_t& i) {
    int value = 0;
    while (i < data.size() && data[i] >= '0' && data[i] <= '9')
      value = value * 10 + data[i++] - '0';
    return value;
  }
  void Put(int x, int y, int bits, const Percent& colour) {
    for (int bit = 0; bit < 6; ++bit) {
      if ((bits & (1 << bit)) == 0) continue;
      const int row = y + bit;
      ASSERT_LT(x, width_);
      ASSERT_LT(std::size_t(row) * width_ + x, pixels_.size()) << "a sixel below the canvas";
      pixels_[std::size_t(row) * width_ + x] = colour;
    }
  }
  void Image(const std::string& data) {
    std::vector<Percent> registers(256);
    int x = 0, y = 0, current = 0;
    for (std::size_t i = 0; i < data.size();) {
      const char c = data[i];
      if (c == '"') {  // raster attributes
        ++i;
        for (int field = 0; field < 4; ++field) {
          Number(data, i);
          if (field < 3) {
            ASSERT_EQ(data[i], ';');
            ++i;
          }
        }
      } else if (c == '#') {
        ++i;
        current = Number(data, i);
        ASSERT_LT(current, 256);
        if (i < data.size() && data[i] == ';') {
          ++i;
          ASSERT_EQ(Number(data, i), 2);  // RGB
          Percent& colour = registers[std::size_t(current)];
          ++i;
          colour.r = Number(data, i);
          ++i;
          colour.g = Number(data, i);
          ++i;
          colour.b = Number(data, i);
        }
      } else if (c == '!') {
        ++i;
        const int count = Number(data, i);
        const int bits = data[i++] - '?';
        for (int k = 0; k < count; ++k) Put(x++, y, bits, registers[std::size_t(current)]);
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        y += 6;
        ++i;
      } else {
        ASSERT_GE(c, '?');
        ASSERT_LE(c, '~');
        Put(x++, y, c - '?', registers[std::size_t(current)]);
        ++i;
      }
    }
  }
  int width_;
  std::vector<Percent> pixels_;
};

std::array<Colour8, 256> RandomColours(std::mt19937& random) {
  std::array<Colour8, 256> colours{};
  for (Colour8& colour : colours)
    colour = {uint8_t(random() & 255), uint8_t(random() & 255), uint8_t(random() & 255)};
  return colours;
}

// Pictures as the machine's modes make them: blocks of one colour with lines and dots between.
std::vector<uint8_t> ModePicture(int width, int height, int colourCount, std::mt19937& random) {
  std::vector<uint8_t> pixels(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[std::size_t(y) * width + x] = random() % 7 == 0
                                               ? uint8_t(random() % colourCount)
                                               : uint8_t((x / 9 + y / 5) % colourCount);
  return pixels;
}

struct Kind {
  const char* name;
  int width, height, colours;
};
constexpr Kind kKinds[] = {{"text screen", 720, 400, 16},
                           {"vga", 640, 480, 16},
                           {"mcga", 320, 200, 256},
                           {"cga", 640, 200, 2},
                           {"hercules", 720, 348, 2}};

void ExpectPicture(const SixelCanvas& canvas, const std::vector<uint8_t>& pixels, int width,
                   int height, int left, int top, const std::array<Colour8, 256>& colours,
                   const char* name) {
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.At(left + x, top + y) != PercentOf(colours[pixels[std::size_t(y) * width + x]]))
        ++wrong;
  EXPECT_EQ(wrong, 0) << name;
  if (left > 0 && top > 0) {
    EXPECT_EQ(canvas.At(0, 0), Percent{}) << name << ": the margin is left as it was";
  }
}

TEST(SixelTest, EveryPictureKindDecodesToItsPixels) {
  std::mt19937 random(7);
  for (const Kind& kind : kKinds) {
    for (const int registers : {256, 16}) {
      const auto colours = RandomColours(random);
      const auto pixels = ModePicture(kind.width, kind.height, kind.colours, random);
      const int left = 3, top = 5;  // the picture inside its first cell
      SixelCanvas canvas(kind.width + left, kind.height + top);
      canvas.Draw(EncodeSixel(pixels, kind.width, kind.height, left, top, colours, {}, registers,
                              "\x1b[2;3H"));
      ExpectPicture(canvas, pixels, kind.width, kind.height, left, top, colours, kind.name);
      const int images = (std::min(kind.colours, 256) + registers - 1) / registers;
      EXPECT_EQ(canvas.images, images) << kind.name << " with " << registers << " registers";
    }
  }
}

TEST(SixelTest, AStepSendsOnlyThePixelsWhoseColourMoved) {
  std::mt19937 random(11);
  const int width = 640, height = 480;
  auto colours = RandomColours(random);
  const auto pixels = ModePicture(width, height, 16, random);
  SixelCanvas canvas(width, height);
  const std::string whole = EncodeSixel(pixels, width, height, 0, 0, colours, {}, 256, "");
  canvas.Draw(whole);
  // A palette step: three colours rotate; one index takes another's colour.
  auto next = colours;
  next[1] = colours[2];
  next[2] = colours[3];
  next[3] = colours[1];
  next[9] = colours[9];
  bool any = false;
  const auto changed = ChangedPixels(pixels, next, pixels, colours, any);
  ASSERT_TRUE(any);
  const std::string step = EncodeSixel(pixels, width, height, 0, 0, next, changed, 256, "");
  EXPECT_LT(step.size(), whole.size() / 3) << "three colours of sixteen";
  canvas.Draw(step);
  ExpectPicture(canvas, pixels, width, height, 0, 0, next, "after the step");
  // Nothing moved: nothing to send.
  ChangedPixels(pixels, next, pixels, next, any);
  EXPECT_FALSE(any);
  // New indices (a two-colour mode redrawn): the pixels that now look different.
  auto redrawn = pixels;
  for (std::size_t i = 0; i < redrawn.size(); i += 5) redrawn[i] = uint8_t((redrawn[i] + 1) % 16);
  const auto moved = ChangedPixels(redrawn, next, pixels, next, any);
  canvas.Draw(EncodeSixel(redrawn, width, height, 0, 0, next, moved, 256, ""));
  ExpectPicture(canvas, redrawn, width, height, 0, 0, next, "after a redraw");
}

TEST(SixelTest, EmptyPicturesAndStepsSendNothing) {
  const std::array<Colour8, 256> colours{};
  EXPECT_EQ(EncodeSixel({}, 0, 0, 0, 0, colours, {}, 256, ""), "");
  const std::vector<uint8_t> pixels(12, 1), none(12, 0);
  EXPECT_EQ(EncodeSixel(pixels, 4, 3, 0, 0, colours, none, 256, ""), "");
  EXPECT_EQ(EncodeSixel(pixels, 4, 4, 0, 0, colours, {}, 256, ""), "") << "too few pixels";
}

TEST(SixelTest, PlacementScalesAsTheWindowAndKeepsOffTheLastRow) {
  // 80 x 25 cells of 8 x 16: 640 x 384 above the last row; 4:3 is 512 x 384, centred.
  const PixelGeometry terminal{80, 25, 8, 16, 0, 0};
  const PixelPlacement sharp = PlacePixels(640, 480, terminal, Scaling::Sharp);
  EXPECT_EQ(sharp, (PixelPlacement{8, 0, 0, 0, 512, 384}));
  // Whole multiples: 640 x 480 does not fit 640 x 384 whole, so it is cut to the area.
  const PixelPlacement integer = PlacePixels(320, 200, {120, 40, 10, 20, 0, 0}, Scaling::Integer);
  EXPECT_EQ(integer.width % 320, 0);
  EXPECT_LE(integer.row * 20 + integer.top + integer.height, 39 * 20);
  // Centring falls inside a cell: the rest is the offset into it.
  const PixelPlacement odd = PlacePixels(640, 480, {81, 30, 7, 13, 0, 0}, Scaling::Sharp);
  EXPECT_EQ((odd.column * 7 + odd.left) * 2 + odd.width, 81 * 7 - (81 * 7 - odd.width) % 2);
  EXPECT_LT(odd.left, 7);
  EXPECT_LT(odd.top, 13);
  // The terminal's largest image bounds it.
  EXPECT_LE(PlacePixels(640, 480, {200, 80, 10, 20, 300, 200}, Scaling::Sharp).height, 200);
  EXPECT_EQ(PlacePixels(640, 480, {80, 1, 8, 16, 0, 0}, Scaling::Sharp), PixelPlacement{});
  EXPECT_EQ(PlacePixels(640, 480, {80, 25, 0, 0, 0, 0}, Scaling::Sharp), PixelPlacement{});
}

TEST(SixelTest, ScalingKeepsEveryPixelWhenEnlargingAndThinLinesWhenShrinking) {
  const std::vector<uint8_t> source{1, 2, 3, 4};  // 2 x 2
  EXPECT_EQ(ScaleIndices(source, 2, 2, 4, 4),
            (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  std::vector<uint8_t> line(16, 0);  // 4 x 4 with a one-pixel line in colour 5
  for (int x = 0; x < 4; ++x) line[std::size_t(4 + x)] = 5;
  EXPECT_EQ(ScaleIndices(line, 4, 4, 2, 2), (std::vector<uint8_t>{5, 5, 0, 0}));
}

}  // namespace
}  // namespace host::terminal
