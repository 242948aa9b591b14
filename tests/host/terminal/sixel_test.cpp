// The sixel encoder, read back by a decoder of its own: every picture kind decodes to its pixels
// in their colours, a step's image changes exactly the pixels whose colour moved, a terminal with
// few colour registers gets several images, and the placement follows the window's scaling.
#include <gtest/gtest.h>

#include <algorithm>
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
// canvas kept between images, transparent where they set nothing. It also counts the bytes an
// image wastes (`waste`): a colour's row without sixels, selected twice in a band or ending in
// empty sixels, two runs of one value side by side, a repeat of fewer than four sixels or more
// than three sixels written one by one.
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
  int waste = 0;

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
  // One run of a colour's row: `count` sixels of `value`, written as a repeat or one by one.
  struct Token {
    int value, count;
    bool repeat;
  };
  // The findings of one colour's row, `tokens` its runs as written.
  void CheckRow(std::vector<Token>& tokens) {
    std::vector<Token> runs;  // sixels written one by one joined
    for (const Token& token : tokens) {
      if (!token.repeat && !runs.empty() && !runs.back().repeat &&
          runs.back().value == token.value) {
        ++runs.back().count;
      } else {
        runs.push_back(token);
      }
    }
    if (runs.empty() || runs.back().value == 0) ++waste;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      if (k > 0 && runs[k - 1].value == runs[k].value) ++waste;
      if (runs[k].repeat ? runs[k].count < 4 : runs[k].count > 3) ++waste;
    }
    tokens.clear();
  }
  void Image(const std::string& data) {
    std::vector<Percent> registers(256);
    int x = 0, y = 0, current = 0;
    std::vector<Token> row;
    bool inRow = false;
    std::vector<bool> selected(256);  // in this band
    const auto endRow = [&] {
      if (inRow) CheckRow(row);
      inRow = false;
    };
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
        if (i >= data.size() || data[i] != ';') {  // a selection: a colour's row begins
          endRow();
          inRow = true;
          if (selected[std::size_t(current)]) ++waste;
          selected[std::size_t(current)] = true;
        }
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
        ASSERT_LT(i, data.size());
        const int bits = data[i++] - '?';
        ASSERT_GE(bits, 0);
        ASSERT_LE(bits, 63);
        row.push_back({bits, count, true});
        for (int k = 0; k < count; ++k) Put(x++, y, bits, registers[std::size_t(current)]);
      } else if (c == '$') {
        endRow();
        x = 0;
        ++i;
      } else if (c == '-') {
        endRow();
        std::fill(selected.begin(), selected.end(), false);
        x = 0;
        y += 6;
        ++i;
      } else {
        ASSERT_GE(c, '?');
        ASSERT_LE(c, '~');
        row.push_back({c - '?', 1, false});
        Put(x++, y, c - '?', registers[std::size_t(current)]);
        ++i;
      }
    }
    endRow();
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
      EXPECT_EQ(canvas.waste, 0) << kind.name << " with " << registers << " registers";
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
  // The step as the loop finds it, by attribute, is the same image.
  const std::array<bool, 256> moved = MovedAttributes(next, colours, any);
  ASSERT_TRUE(any);
  EXPECT_EQ(std::count(moved.begin(), moved.end(), true), 3);
  SixelEncoder encoder;
  EXPECT_EQ(encoder.Encode(pixels, width, height, 0, 0, next, {{}, &moved}, 256, ""), step);
  canvas.Draw(step);
  EXPECT_EQ(canvas.waste, 0);
  ExpectPicture(canvas, pixels, width, height, 0, 0, next, "after the step");
  MovedAttributes(next, next, any);
  EXPECT_FALSE(any);
  // Nothing moved: nothing to send.
  ChangedPixels(pixels, next, pixels, next, any);
  EXPECT_FALSE(any);
  // New indices (a two-colour mode redrawn): the pixels that now look different.
  auto redrawn = pixels;
  for (std::size_t i = 0; i < redrawn.size(); i += 5) redrawn[i] = uint8_t((redrawn[i] + 1) % 16);
  const auto differs = ChangedPixels(redrawn, next, pixels, next, any);
  canvas.Draw(EncodeSixel(redrawn, width, height, 0, 0, next, differs, 256, ""));
  ExpectPicture(canvas, redrawn, width, height, 0, 0, next, "after a redraw");
  EXPECT_EQ(canvas.waste, 0);
}

// Pictures of every shape against every way of sending: widths that are and are not multiples
// of the eight columns compared at once, a last band cut short, a picture starting inside a band
// and a cell, runs across the whole width, up to 256 colours in fewer registers, pixels sent by
// mark or by attribute. Pixels sent take their colour, the others keep what the terminal showed.
TEST(SixelTest, EveryShapeAndSendingDecodesToThePixelsSent) {
  struct Case {
    const char* name;
    int width, height, left, top, colours, registers;
    bool stripes;  // whole rows of one colour, else blocks with dots
  };
  constexpr Case kCases[] = {{"one pixel", 1, 1, 0, 0, 1, 256, false},
                             {"one column", 1, 13, 2, 3, 3, 256, false},
                             {"one row", 29, 1, 0, 5, 4, 256, false},
                             {"seven columns", 7, 6, 0, 0, 5, 256, false},
                             {"nine columns", 9, 7, 1, 0, 5, 256, false},
                             {"whole rows", 64, 12, 0, 0, 4, 256, true},
                             {"whole rows off the corner", 61, 17, 6, 4, 16, 256, true},
                             {"a last band of one row", 40, 13, 0, 0, 16, 256, false},
                             {"a last band of five rows", 33, 11, 0, 0, 16, 16, false},
                             {"starting in a band", 50, 20, 3, 5, 16, 4, false},
                             {"256 colours", 256, 18, 0, 0, 256, 256, false},
                             {"256 colours in 100 registers", 200, 23, 1, 2, 256, 100, false},
                             {"256 colours a register each", 37, 9, 0, 1, 256, 1, false}};
  std::mt19937 random(23);
  for (const Case& test : kCases) {
    for (const int sending : {0, 1, 2}) {  // every pixel, marked pixels, marked attributes
      const auto colours = RandomColours(random);
      std::vector<uint8_t> pixels = ModePicture(test.width, test.height, test.colours, random);
      if (test.stripes)
        for (int y = 0; y < test.height; ++y)
          std::fill_n(pixels.begin() + std::ptrdiff_t(y) * test.width, test.width,
                      uint8_t(y * 7 % test.colours));
      if (test.colours == 256)  // every colour met
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
      std::vector<uint8_t> marks;
      std::array<bool, 256> attributes{};
      SixelSend send;
      if (sending == 1) {
        marks.resize(pixels.size());
        for (uint8_t& mark : marks) mark = random() % 3 == 0 ? 0 : uint8_t(1 + random() % 255);
        send.pixels = marks;
      } else if (sending == 2) {
        for (bool& attribute : attributes) attribute = random() % 2 == 0;
        send.attributes = &attributes;
      }
      const auto sent = [&](std::size_t i) {
        return sending == 0 || (sending == 1 ? marks[i] != 0 : attributes[pixels[i]]);
      };
      std::vector<bool> colourSent(256);
      int sentColours = 0;
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!sent(i) || colourSent[pixels[i]]) continue;
        colourSent[pixels[i]] = true;
        ++sentColours;
      }
      SixelEncoder encoder;
      const std::string bytes(encoder.Encode(pixels, test.width, test.height, test.left, test.top,
                                             colours, send, test.registers, "\x1b[H"));
      SixelCanvas canvas(test.left + test.width, test.top + test.height);
      canvas.Draw(bytes);
      const std::string what = std::string(test.name) + ", sending " + std::to_string(sending);
      int wrong = 0;
      for (int y = 0; y < test.height; ++y)
        for (int x = 0; x < test.width; ++x) {
          const std::size_t i = std::size_t(y) * test.width + x;
          const Percent expected = sent(i) ? PercentOf(colours[pixels[i]]) : Percent{};
          if (canvas.At(test.left + x, test.top + y) != expected) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << what;
      int margin = 0;
      for (int y = 0; y < test.top + test.height; ++y)
        for (int x = 0; x < test.left; ++x) margin += canvas.At(x, y) != Percent{} ? 1 : 0;
      EXPECT_EQ(margin, 0) << what << ": the margin is left as it was";
      EXPECT_EQ(canvas.images, (sentColours + test.registers - 1) / test.registers) << what;
      EXPECT_EQ(canvas.waste, 0) << what;
      // Encoded again by the same encoder, from what it kept: the same image.
      EXPECT_EQ(encoder.Encode(pixels, test.width, test.height, test.left, test.top, colours, send,
                               test.registers, "\x1b[H"),
                bytes)
          << what;
    }
  }
}

// The encoder keeps what it found in the last picture for the steps after it: a picture with
// other pixels or at another place is found again, whichever way it is sent.
TEST(SixelTest, AnEncoderFindsANewPictureAgain) {
  std::mt19937 random(31);
  const int width = 45, height = 20;
  const auto colours = RandomColours(random);
  const auto first = ModePicture(width, height, 16, random);
  auto second = first;
  second[std::size_t(7) * width + 30] = uint8_t((second[std::size_t(7) * width + 30] + 1) % 16);
  std::array<bool, 256> every{};
  every.fill(true);
  struct Image {
    const std::vector<uint8_t>* pixels;
    int left, top;
    bool byAttribute;
  };
  const Image kImages[] = {{&first, 0, 0, false},
                           {&second, 0, 0, true},
                           {&second, 2, 0, true},
                           {&second, 2, 1, false},
                           {&first, 2, 1, true}};
  SixelEncoder encoder;
  for (const Image& image : kImages) {
    SixelCanvas canvas(width + 2, height + 1);
    canvas.Draw(
        std::string(encoder.Encode(*image.pixels, width, height, image.left, image.top, colours,
                                   {{}, image.byAttribute ? &every : nullptr}, 256, "")));
    ExpectPicture(canvas, *image.pixels, width, height, image.left, image.top, colours,
                  image.pixels == &first ? "the first picture" : "the second picture");
  }
}

TEST(SixelTest, EmptyPicturesAndStepsSendNothing) {
  const std::array<Colour8, 256> colours{};
  EXPECT_EQ(EncodeSixel({}, 0, 0, 0, 0, colours, {}, 256, ""), "");
  const std::vector<uint8_t> pixels(12, 1), none(12, 0);
  EXPECT_EQ(EncodeSixel(pixels, 4, 3, 0, 0, colours, none, 256, ""), "");
  EXPECT_EQ(EncodeSixel(pixels, 4, 4, 0, 0, colours, {}, 256, ""), "") << "too few pixels";
  const std::vector<uint8_t> fewMarks(11, 1);
  EXPECT_EQ(EncodeSixel(pixels, 4, 3, 0, 0, colours, fewMarks, 256, ""), "") << "too few marks";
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
  // The terminal's largest image bounds it, less a cell but a pixel (the image starts at the
  // corner of the picture's first cell), and it is centred on the whole text area still:
  // 292 x 219 at (174, 82) of 640 x 384, 247 x 185 at (196, 99).
  EXPECT_LE(PlacePixels(640, 480, {200, 80, 10, 20, 300, 200}, Scaling::Sharp).height, 200);
  EXPECT_EQ(PlacePixels(640, 480, {80, 25, 8, 16, 300, 0}, Scaling::Sharp),
            (PixelPlacement{21, 5, 6, 2, 292, 219}));
  EXPECT_EQ(PlacePixels(320, 200, {80, 25, 8, 16, 0, 200}, Scaling::Sharp),
            (PixelPlacement{24, 6, 4, 3, 247, 185}));
  EXPECT_EQ(PlacePixels(640, 480, {80, 1, 8, 16, 0, 0}, Scaling::Sharp), PixelPlacement{});
  EXPECT_EQ(PlacePixels(640, 480, {80, 25, 0, 0, 0, 0}, Scaling::Sharp), PixelPlacement{});
}

TEST(SixelTest, ScalingKeepsEveryPixelWhenEnlargingAndThinLinesWhenShrinking) {
  // 4 x 4 with a one-pixel line in colour 5 across its second row, and one down its second column.
  std::vector<uint8_t> across(16, 0), down(16, 0);
  for (int i = 0; i < 4; ++i) {
    across[std::size_t(4 + i)] = 5;
    down[std::size_t(4 * i + 1)] = 5;
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> source;
    int width, height, outWidth, outHeight;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases{
      {"enlarged: every pixel kept",
       {1, 2, 3, 4},
       2,
       2,
       4,
       4,
       {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {"shrunk: the line stays", across, 4, 4, 2, 2, {5, 5, 0, 0}},
      {"wider and shorter: the line across stays",
       across,
       4,
       4,
       8,
       2,
       {5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"narrower and taller: the line down stays",
       down,
       4,
       4,
       2,
       8,
       {5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0}},
  };
  for (const Case& row : cases)
    EXPECT_EQ(ScaleIndices(row.source, row.width, row.height, row.outWidth, row.outHeight),
              row.expected)
        << row.what;
}

// Each component rounded to the nearest percent, 0 and 255 at the ends.
TEST(SixelTest, ColoursAreRoundedToTheNearestPercent) {
  const std::vector<std::pair<int, int>> cases{
      {0, 0}, {1, 0}, {2, 1}, {85, 33}, {128, 50}, {170, 67}, {191, 75}, {254, 100}, {255, 100}};
  for (const auto& [component, percent] : cases)
    EXPECT_EQ(SixelPercent(static_cast<uint8_t>(component)), percent) << component;
  const std::array<Colour8, 256> colours{Colour8{}, Colour8{170, 2, 254}};
  const std::vector<uint8_t> pixels{1};
  EXPECT_NE(EncodeSixel(pixels, 1, 1, 0, 0, colours, {}, 256, "").find("#0;2;67;1;100"),
            std::string_view::npos);
}

}  // namespace
}  // namespace host::terminal
