// Whole runs of halvo-capture: the files read back (libpng, giflib) against what the headless
// host saw of the same run, the same bytes on every run, and the trace of a probe.
#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>
#include <sstream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "driver/halvo.hpp"
#include "gif_reading.hpp"
#include "host/headless/headless.hpp"
#include "host/kit/files/gif.hpp"
#include "host/kit/files/trace.hpp"
#include "host/kit/picture/font.hpp"
#include "host/kit/picture/picture.hpp"
#include "tools_test_support.hpp"

namespace {

using testing_support::Capture;
using testing_support::GifImage;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::ReadGif;
using testing_support::Rgb8;
using testing_support::ScratchFolder;

// The same time as the "43200" on the command lines below. The two must change together, or the
// reference run and the captured one are no longer the same run.
constexpr double kStart = 43200;  // noon

// Colour parts run from 0 to 63 in the emulated machine and from 0 to 255 in the files. Rounding
// to the nearest gives 21 as 85, 42 as 170 and 63 as 255.
Rgb8 Scaled(const screen::Rgb& colour) {
  const auto scale = [](int v) { return static_cast<int>(std::lround(v * 255.0 / 63.0)); };
  return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

struct PngImage {
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<uint8_t> pixels;  // one byte a pixel
  std::vector<Rgb8> palette;
  uint32_t perUnitX = 0, perUnitY = 0;
};

// Reads an indexed PNG with libpng, unpacking small bit depths to one byte a pixel.
std::optional<PngImage> ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngImage image;
  // libpng reports an error by jumping back to this point, where setjmp then returns a value other
  // than zero. A damaged file thus ends in an empty result, with the reader and the file released.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bitDepth = png_get_bit_depth(png, info);
  image.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  // The palette belongs to libpng's structures, so its colours are copied out before those are
  // destroyed. A picture without a palette leaves the vector empty.
  if (png_get_PLTE(png, info, &palette, &count) != 0)
    for (int i = 0; i < count; ++i)
      image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  int unit = 0;
  // Without a pHYs chunk both numbers stay 0, so a picture that lost its pixel shape cannot match
  // the shapes expected below.
  png_get_pHYs(png, info, &image.perUnitX, &image.perUnitY, &unit);
  // Must come before png_read_update_info, which settles the row layout. Without it, pixels of 1,
  // 2 or 4 bits would arrive several to a byte and no longer fit the one byte a pixel that the
  // buffer and the comparisons count on. The bit depth noted above is still the file's own.
  png_set_packing(png);
  png_read_update_info(png, info);
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(image.height));
  // The rows point into one block, so libpng fills the whole picture in place and it can be
  // compared with a display copy as a single vector.
  for (int y = 0; y < image.height; ++y) rows.push_back(image.pixels.data() + y * image.width);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

// The same run as `halvo-capture --adapter NAME --start-time kStart --seconds T`, on a headless
// host of the test's own.
struct Reference {
  std::vector<host::DisplayCopy> frames;
  std::vector<screen::TraceEvent> traces;
  int status = 0;
};

// The space pressed at keySeconds plays the part of --seconds. Only the adapter is set and
// everything else keeps its default, so the result can be compared only with captures that leave
// the rest of the machine alone.
Reference RunReference(screen::Adapter adapter, double keySeconds) {
  host::HeadlessHost headless(kStart);
  headless.KeyAt(keySeconds, " ");
  screen::MachineConfig config;
  config.adapter = adapter;
  Reference reference;
  reference.status = driver::RunHalvo(config, headless).status;
  reference.frames = headless.frames();
  reference.traces = headless.traces();
  return reference;
}

// Mode 0 is the text screen, to which a run returns after its animation, so the very last frame
// would not do. The result is null for a run without graphics, and it points into the reference,
// which must outlive it.
const host::DisplayCopy* LastGraphicsFrame(const Reference& reference) {
  const host::DisplayCopy* last = nullptr;
  for (const host::DisplayCopy& frame : reference.frames)
    if (frame.mode != 0) last = &frame;
  return last;
}

struct AdapterCase {
  const char* name;
  screen::Adapter adapter;
  int width, height;
  // Example for ega, 640 x 350: 3 x 640 to 4 x 350 is 1920 to 1400, which reduces to 48 to 35. For
  // hercules, 720 x 348, 2160 to 1392 reduces to 45 to 29.
  uint32_t perUnitX, perUnitY;  // 4:3 over width : height
};

TEST(CaptureRun, ThePngHoldsTheLastGraphicsFramesAttributesAndPalette) {
  const std::vector<AdapterCase> cases{
      {"vga", screen::Adapter::Vga, 640, 480, 1, 1},
      {"mcga", screen::Adapter::Mcga, 320, 200, 6, 5},
      {"ega", screen::Adapter::Ega, 640, 350, 48, 35},
      {"cga", screen::Adapter::Cga, 320, 200, 6, 5},
      {"hercules", screen::Adapter::Hercules, 720, 348, 45, 29},
  };
  for (const AdapterCase& adapterCase : cases) {
    SCOPED_TRACE(adapterCase.name);
    const ScratchFolder folder;
    const std::string path = folder.Path("shot.png");
    const auto result = Capture({"--adapter", adapterCase.name, "--start-time", "43200",
                                 "--seconds", "1.3", "--png", path});
    ASSERT_EQ(result.status, 0) << result.err;
    const Reference reference = RunReference(adapterCase.adapter, 1.3);
    const host::DisplayCopy* last = LastGraphicsFrame(reference);
    ASSERT_NE(last, nullptr);
    const auto image = ReadPng(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image->width, adapterCase.width);
    EXPECT_EQ(image->height, adapterCase.height);
    // The file holds attribute numbers, not colours, so the pixels must equal the display's byte
    // for byte. The colours are checked apart from them, through the palette.
    EXPECT_EQ(image->pixels, last->pixels);
    const int attributes = screen::AttributesOf(last->mode, adapterCase.adapter);
    // The palette has exactly as many entries as the mode has attributes. The test stops here if
    // not, since the loop below indexes it by attribute.
    ASSERT_EQ(static_cast<int>(image->palette.size()), attributes);
    for (int a = 0; a < attributes; ++a)
      EXPECT_EQ(image->palette[static_cast<std::size_t>(a)],
                Scaled(last->colours[static_cast<std::size_t>(a)]))
          << "attribute " << a;
    EXPECT_EQ(image->perUnitX, adapterCase.perUnitX);
    EXPECT_EQ(image->perUnitY, adapterCase.perUnitY);
  }
}

TEST(CaptureRun, TheScaledPngHasSquarePixelsAtFourToThree) {
  const ScratchFolder folder;
  const auto result = Capture({"--adapter", "cga", "--start-time", "43200", "--png",
                               folder.Path("shot.png"), "--scale", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto small = ReadPng(folder.Path("shot.png"));
  const auto large = ReadPng(folder.Path("shot-x2.png"));
  ASSERT_TRUE(small && large);
  // At scale 2 the width doubles from 320, while the height follows from the 4:3 screen: 640 x 3 /
  // 4 is 480, not 2 x 200.
  EXPECT_EQ(large->width, 640);
  EXPECT_EQ(large->height, 480);
  EXPECT_EQ(large->perUnitX, large->perUnitY);
  EXPECT_EQ(large->palette, small->palette);
  // Every 200-line pixel becomes 2 wide and 2.4 tall: rows 0-2 of the large picture show row 0,
  // rows 3-4 row 1, and so on; row 479 shows row 199.
  for (const auto& [largeRow, smallRow] :
       {std::pair{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {479, 199}}) {
    // All columns are compared. Halving gives each source pixel two of them, so columns 638 and
    // 639 both show column 319.
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(large->pixels[static_cast<std::size_t>(largeRow * 640 + x)],
                small->pixels[static_cast<std::size_t>(smallRow * 320 + x / 2)])
          << "row " << largeRow << " column " << x;
  }
}

TEST(CaptureRun, ATextScreenIsDrawnWithTheConsoleFont) {
  const ScratchFolder folder;
  const std::string path = folder.Path("mda.png");
  const auto result = Capture({"--adapter", "mda", "--start-time", "43200", "--png", path});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto image = ReadPng(path);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 720);  // 80 cells of 9 x 14
  ASSERT_EQ(image->height, 350);
  EXPECT_EQ(image->palette.size(), 16U);
  // Attribute 7 is the grey of the text: 42 of 63 on the machine becomes 170 of 255 in the file.
  EXPECT_EQ(image->palette[7], (Rgb8{170, 170, 170}));
  std::string error;
  const auto font = host::LoadTextFont(14, error);
  ASSERT_TRUE(font) << error;
  const std::string message = "Sorry. Graphics not available. Can't run Halvo.";
  // Goes two cells past the message and expects blanks there, so a longer text on the screen would
  // fail as well.
  for (std::size_t column = 0; column < message.size() + 2; ++column) {
    const auto character = static_cast<uint8_t>(column < message.size() ? message[column] : ' ');
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 9; ++x) {
        // The width of 9 is passed to the font, which decides what the ninth dot of a cell shows.
        // The test takes its answer and does not assume a blank column.
        const int expected = font->Pixel(character, x, y, 9) ? 7 : 0;
        ASSERT_EQ(
            image->pixels[static_cast<std::size_t>(y * 720 + static_cast<int>(column) * 9 + x)],
            expected)
            << "column " << column << " dot " << x << "," << y;
      }
  }
  // The second row is empty.
  for (int x = 0; x < 720; ++x) ASSERT_EQ(image->pixels[static_cast<std::size_t>(20 * 720 + x)], 0);
}

// A GIF frame and a picture look alike: the same attributes through the same colours.
bool SameLook(const GifImage::DisplayCopy& frame, const host::Picture& picture) {
  // The frame may have more colours than the picture, since a GIF colour table has a power of two
  // entries. The extra ones are ignored, as equal pixels cannot refer to them.
  if (frame.pixels != picture.pixels || frame.palette.size() < picture.palette.size()) return false;
  for (std::size_t a = 0; a < picture.palette.size(); ++a)
    if (frame.palette[a] != Scaled(picture.palette[a])) return false;
  return true;
}

struct LoopCase {
  const char* name;
  screen::Adapter adapter;
  std::vector<std::string> seconds;  // --seconds and its value, or nothing for the default
  double least;                      // the loop's end is the first return from here on
};

class GifLoop : public ::testing::TestWithParam<LoopCase> {};

// The default GIF is the animation from its first step, whole palette cycles of it: the frame
// after its last is its first, so the loop goes on as the run did. Every frame is one step of
// the run, shown for its time, none for less than two hundredths.
TEST_P(GifLoop, HoldsWholeCyclesSoThatItsLastFrameLeadsIntoItsFirst) {
  const LoopCase& loop = GetParam();
  const ScratchFolder folder;
  const std::string path = folder.Path("loop.gif");
  std::vector<std::string> args{"--adapter", loop.name, "--start-time", "43200", "--gif", path};
  args.insert(args.end(), loop.seconds.begin(), loop.seconds.end());
  const auto result = Capture(args);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto gif = ReadGif(path);
  ASSERT_TRUE(gif);
  EXPECT_TRUE(gif->loops);
  ASSERT_GE(gif->frames.size(), 2U);

  // The same run, long enough to go round more than once: its graphics pictures in order.
  std::string error;
  const auto fonts = host::LoadConsoleFonts(error);
  ASSERT_TRUE(fonts) << error;
  // Thirty seconds more than the loop's earliest end gives the reference room to come round again,
  // with steps left after the return to compare.
  const Reference reference = RunReference(loop.adapter, loop.least + 30);
  std::vector<host::Picture> pictures;
  std::vector<double> times;
  for (const host::DisplayCopy& frame : reference.frames) {
    if (frame.mode == 0) continue;
    host::Picture picture = host::PictureOfDisplay(host::DisplayOf(frame, loop.adapter), *fonts);
    // Display copies that look the same as the one before are one step, kept with the time it
    // first appeared. Without this the steps would not line up with the GIF's frames one to one.
    if (!pictures.empty() && picture == pictures.back()) continue;
    pictures.push_back(std::move(picture));
    times.push_back(frame.at);
  }
  const std::size_t count = gif->frames.size();
  // The first picture, shown only until the first step, is left out of the loop.
  ASSERT_GT(pictures.size(), count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Frame i is step i + 1, because the loop leaves out the first picture. The size check above
    // makes the highest index used, count + 1, a valid one.
    ASSERT_TRUE(SameLook(gif->frames[i], pictures[i + 1])) << "not the run's step " << i + 1;
    // The delay is the difference of two rounded times, not a rounded difference, so errors do not
    // add up over the loop. Steps at 1.004 s and 1.058 s round to 100 and 106 and give 6, though
    // they are only 5.4 hundredths apart.
    EXPECT_EQ(gif->frames[i].delay,
              std::llround(times[i + 2] * 100) - std::llround(times[i + 1] * 100));
    EXPECT_GE(gif->frames[i].delay, 2) << "browsers would show it for 10 hundredths";
  }
  EXPECT_TRUE(SameLook(gif->frames.front(), pictures[count + 1]))
      << "the step after the last frame is not the first frame: the loop jumps";
  // It is the first time round from --seconds on, and no earlier one.
  EXPECT_GE(times[count + 1], loop.least);
  for (std::size_t i = 2; i <= count; ++i) {
    // A look like the first frame's is allowed before the earliest end, since the loop has to run
    // on past it. After that time the first return must be the one taken.
    if (times[i] >= loop.least) {
      EXPECT_FALSE(SameLook(gif->frames.front(), pictures[i])) << "an earlier return, step " << i;
    }
  }
}

// Where no seconds are given, the least time is the default key's 2 seconds; otherwise it repeats
// the value on the command line. With 0 the loop ends at the first return of all.
INSTANTIATE_TEST_SUITE_P(
    Adapters, GifLoop,
    ::testing::Values(LoopCase{"vga", screen::Adapter::Vga, {}, 2},
                      LoopCase{"ega", screen::Adapter::Ega, {"--seconds", "1"}, 1},
                      LoopCase{"cga", screen::Adapter::Cga, {}, 2},
                      LoopCase{"mcga", screen::Adapter::Mcga, {"--seconds", "0"}, 0},
                      LoopCase{"hercules", screen::Adapter::Hercules, {"--seconds", "3.3"}, 3.3},
                      LoopCase{"egamono", screen::Adapter::EgaMono, {}, 2}),
    [](const ::testing::TestParamInfo<LoopCase>& shown) { return std::string(shown.param.name); });

// No delay below two hundredths: a picture shown for less gives its time to the next; one shown
// for exactly two is a frame of its own.
TEST(GifRecorder, APictureShownUnderTwoHundredthsGivesItsTimeToTheNext) {
  struct Frame {
    std::size_t step;
    int delay;
  };
  struct Case {
    const char* what;
    std::vector<double> shownAt;  // step i from shownAt[i] on
    double end;
    std::vector<Frame> frames;
  };
  // In the first row step 0 lasts until 0.012 s, which rounds to 1 hundredth, so step 1 takes its
  // time and is shown from 0 to 10. Step 2 lasts from 10 to 29. Step 3 has the single hundredth up
  // to 0.30 s and no successor to give it to, so it gets no frame and the delays add up to 29.
  const std::vector<Case> cases{
      {"1 hundredth first and last", {0, 0.012, 0.10, 0.29}, 0.30, {{1, 10}, {2, 19}}},
      {"exactly 2 hundredths first", {0, 0.02, 0.10}, 0.20, {{0, 2}, {1, 8}, {2, 10}}},
      {"exactly 2 hundredths between", {0, 0.10, 0.12}, 0.30, {{0, 10}, {1, 2}, {2, 18}}},
      {"exactly 2 hundredths last", {0, 0.10}, 0.12, {{0, 10}, {1, 2}}},
  };
  host::Picture picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {0, 1};
  picture.palette = {{0, 0, 0}, {63, 0, 0}};
  std::vector<host::Picture> steps(4, picture);
  // The steps have the same pixels and differ only in the red of colour 1, which is 0, 10, 20 and
  // 30. That colour in a frame read back tells which step it shows.
  for (std::size_t i = 0; i < steps.size(); ++i)
    steps[i].palette[1] = {static_cast<uint8_t>(10 * i), 0, 0};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const ScratchFolder folder;
    const std::string path = folder.Path("short.gif");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
      host::GifRecorder gif(file);
      for (std::size_t i = 0; i < row.shownAt.size(); ++i) gif.Show(steps[i], row.shownAt[i]);
      std::string error;
      // A picture's delay is known only once the next one comes, so the last needs the end of the
      // run, which Finish is given.
      ASSERT_TRUE(gif.Finish(row.end, error)) << error;
    }
    std::fclose(file);
    const auto read = ReadGif(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->frames.size(), row.frames.size());
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      EXPECT_EQ(read->frames[i].palette[1], Scaled(steps[row.frames[i].step].palette[1])) << i;
      EXPECT_EQ(read->frames[i].delay, row.frames[i].delay) << i;
    }
  }
}

TEST(CaptureRun, AGifOfARunThatNeverLeftTextIsItsTextScreen) {
  const ScratchFolder folder;
  const auto result = Capture({"--adapter", "mda", "--start-time", "43200", "--gif",
                               folder.Path("mda.gif"), "--png", folder.Path("mda.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto gif = ReadGif(folder.Path("mda.gif"));
  const auto png = ReadPng(folder.Path("mda.png"));
  ASSERT_TRUE(gif && png);
  // Such a run has no graphics frames to animate, so the GIF falls back to one still picture, the
  // same text screen that the PNG shows.
  ASSERT_EQ(gif->frames.size(), 1U);
  EXPECT_EQ(gif->frames[0].pixels, png->pixels);
  EXPECT_EQ(gif->aspectByte, host::GifAspectByte(png->perUnitX, png->perUnitY));
}

TEST(CaptureRun, TheScaledGifRepeatsEveryRowAWholeNumberOfTimes) {
  const ScratchFolder folder;
  const auto result = Capture({"--adapter", "ega", "--start-time", "43200", "--seconds", "0.6",
                               "--gif", folder.Path("anim.gif"), "--scale", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto exact = ReadGif(folder.Path("anim.gif"));
  const auto scaled = ReadGif(folder.Path("anim-x2.gif"));
  ASSERT_TRUE(exact && scaled);
  EXPECT_EQ(exact->width, 640);
  EXPECT_EQ(exact->height, 350);
  // Each pixel a 2 x 3 block: 1280 x 1050, within 10% of 4:3, the rest in the aspect byte.
  EXPECT_EQ(scaled->width, 1280);
  EXPECT_EQ(scaled->height, 1050);
  // The remaining distortion is worked out from the enlarged size: 3 x 1280 to 4 x 1050 is 32 to
  // 35. Using the small picture's ratio would correct the shape twice.
  EXPECT_EQ(scaled->aspectByte, host::GifAspectByte(3 * 1280, 4 * 1050));
  EXPECT_TRUE(scaled->loops);
  ASSERT_EQ(scaled->frames.size(), exact->frames.size());
  ASSERT_GT(exact->frames.size(), 5U);
  for (std::size_t i = 0; i < exact->frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const std::vector<uint8_t>& source = exact->frames[i].pixels;
    const std::vector<uint8_t>& big = scaled->frames[i].pixels;
    ASSERT_EQ(big.size(), 1280U * 1050U);
    // The wrong pixels are counted and reported once a frame. A check for each of the 1344000
    // pixels would bury the result under its own messages.
    std::size_t uneven = 0;
    for (std::size_t y = 0; y < 1050; ++y)
      for (std::size_t x = 0; x < 1280; ++x)
        uneven += big[y * 1280 + x] != source[(y / 3) * 640 + x / 2] ? 1 : 0;
    EXPECT_EQ(uneven, 0U) << "pixels that are not their source pixel's 2 x 3 block";
    EXPECT_EQ(scaled->frames[i].palette, exact->frames[i].palette);
    EXPECT_EQ(scaled->frames[i].delay, exact->frames[i].delay);
  }
}

// Frames whose palette leaves the first one's and comes back to it: the return is written with
// the global table (and, under the leak checker, giflib's copy of the local one is not lost).
TEST(GifRecorder, APaletteThatComesBackUsesTheGlobalTable) {
  const ScratchFolder folder;
  const std::string path = folder.Path("back.gif");
  host::Picture first;
  first.width = 4;
  first.height = 2;
  first.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  first.palette = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
  host::Picture other = first;
  // Only one colour differs and the pixels stay the same, so each change of frame is a change of
  // palette alone.
  other.palette[1] = {21, 21, 21};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  {
    host::GifRecorder gif(file);
    gif.Show(first, 0);
    gif.Show(other, 0.1);
    gif.Show(first, 0.2);
    gif.Show(other, 0.3);
    gif.Show(first, 0.4);
    std::string error;
    ASSERT_TRUE(gif.Finish(0.5, error)) << error;
    EXPECT_EQ(gif.framesWritten(), 5);
  }
  std::fclose(file);
  const auto read = ReadGif(path);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->frames.size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    const host::Picture& shown = i % 2 == 0 ? first : other;
    ASSERT_GE(read->frames[i].palette.size(), 4U);
    for (std::size_t c = 0; c < 4; ++c)
      EXPECT_EQ(read->frames[i].palette[c], Scaled(shown.palette[c]))
          << "frame " << i << " colour " << c;
    EXPECT_EQ(read->frames[i].delay, 10);
  }
}

// A run that would write more than 1 GB says so, with each output's share, before it starts
// (--memory 100 makes the program fail at once, so the day is never run); a short one does not.
TEST(CaptureRun, ARunThatWouldWriteOverAGigabyteSaysSoFirst) {
  const ScratchFolder folder;
  const std::string gif = folder.Path("day.gif");
  const std::string trace = folder.Path("day.jsonl");
  // The estimate follows the earlier of the two ends: --limit 3600 cuts the day's 950 MB of trace
  // to a twenty-fourth, below the mark. Scale 2 writes about four times the bytes of the plain
  // GIF, 8.1 GB to 2.0, and is listed as an output of its own.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--seconds", "86400", "--gif", gif, "--trace", trace},
       "halvo-capture: this run of up to 24 h 00 min of emulated time will write about 9.7 GB "
       "(--gif " +
           gif + " about 8.7 GB, --trace " + trace +
           " about 950 MB); end it sooner "
           "with --seconds or --limit\n"},
      {{"--seconds", "86400", "--limit", "3600", "--trace", trace}, ""},  // 40 MB
      {{"--seconds", "20000", "--gif", gif, "--scale", "2"},
       "halvo-capture: this run of up to 5 h 33 min of emulated time will write about 10.1 GB "
       "(--gif " +
           gif + " about 2.0 GB, --scale " + folder.Path("day-x2.gif") +
           " about 8.1 GB); end it sooner with --seconds or --limit\n"},
      {{"--adapter", "mda", "--seconds", "86400", "--gif", gif}, ""},  // text only: no frames
  };
  for (const auto& [args, announced] : cases) {
    std::vector<std::string> all{"--start-time", "0", "--memory", "100"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string said = Capture(all).err;
    if (announced.empty()) {
      EXPECT_EQ(said.find("this run of up to"), std::string::npos) << said;
    } else {
      // Only the first line is compared, as the failure of the run itself is reported after it. If
      // there is no line end at all, the position wraps round to 0 and the empty text does not
      // match.
      EXPECT_EQ(said.substr(0, said.find('\n') + 1), announced);
    }
  }
}

// On a terminal a run of over a second shows its progress in one line rewritten in place,
// cleared before the run's own messages.
TEST(CaptureRun, ALongRunShowsItsProgressOnATerminalOnly) {
  const ScratchFolder folder;
  const std::vector<std::string> args{"--start-time", "0",     "--seconds",
                                      "40",           "--gif", folder.Path("a.gif")};
  for (const bool terminal : {true, false}) {
    // A clock on which every reading is half a second after the one before: the run lasts over a
    // second however fast the machine runs it.
    std::chrono::steady_clock::time_point now{};
    // The clock holds now by reference and moves it on at every reading, so the time that passes
    // depends only on how often the run looks at it.
    const tools::RealClock clock = [&now] { return now += std::chrono::milliseconds(500); };
    std::ostringstream out, err;
    EXPECT_EQ(tools::RunCapture(args, out, err, terminal, clock), 0);
    const std::string said = err.str();
    if (!terminal) {
      EXPECT_EQ(said, "");
      continue;
    }
    // GoogleTest's own regular expressions: std::regex trips GCC 12's uninitialised-use warning
    // in the sanitizer build.
    EXPECT_THAT(said, ::testing::ContainsRegex("\rhalvo-capture: [0-9]+ s of 40 s emulated, "
                                               "[0-9]+x real time, about [0-9]+ s left *"));
    EXPECT_TRUE(said.ends_with("\r")) << "the line is cleared at the end: " << said;
    // No line end anywhere means that every update went over the one before it. A message on a
    // line of its own would fail here.
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
  }
}

TEST(CaptureRun, TheSameStartTimeGivesTheSameBytes) {
  const ScratchFolder folder;
  const auto run = [&](const std::string& name, bool binary) {
    const std::vector<std::string> args{"--adapter",    "ega",
                                        "--start-time", "3600.5",
                                        "--seconds",    "0.8",
                                        "--png",        folder.Path(name + ".png"),
                                        "--scale",      "2",
                                        "--gif",        folder.Path(name + ".gif"),
                                        "--trace",      folder.Path(name + ".jsonl")};
    if (!binary) return Capture(args).status;
    const char* build = std::getenv("HALVO_BUILD_DIR");
    // Each argument is put in single quotes for the shell. That suits the paths and numbers used
    // here, but an argument with a single quote in it would break the command.
    std::string command = std::string(build) + "/halvo-capture";
    for (const std::string& arg : args) command += " '" + arg + "'";
    return WEXITSTATUS(std::system(command.c_str()));
  };
  ASSERT_EQ(run("first", false), 0);
  ASSERT_EQ(run("second", false), 0);
  std::vector<std::string> names{"first", "second"};
  // The built program is run only where the environment says where it is. Elsewhere the test still
  // compares two runs within this process.
  if (std::getenv("HALVO_BUILD_DIR") != nullptr) {
    ASSERT_EQ(run("binary", true), 0);
    names.push_back("binary");
  }
  for (const char* suffix : {".png", "-x2.png", ".gif", ".jsonl"}) {
    const std::string first = ReadFile(folder.Path("first" + std::string(suffix)));
    // Guards the comparison below, in which two empty or missing files would count as equal.
    EXPECT_GT(first.size(), 100U) << suffix;
    for (const std::string& name : names)
      EXPECT_EQ(ReadFile(folder.Path(name + suffix)), first) << name << suffix;
  }
}

TEST(CaptureRun, TheTraceIsTheMachinesEventsOneALine) {
  const ScratchFolder folder;
  const std::string path = folder.Path("run.jsonl");
  const auto result = Capture({"--start-time", "43200", "--seconds", "1.3", "--trace", path});
  ASSERT_EQ(result.status, 0) << result.err;
  const Reference reference = RunReference(screen::Adapter::Vga, 1.3);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), reference.traces.size());
  // Both sides use the same formatter, so this checks that no event is lost, added or moved. The
  // text of a line is pinned down only by the last one, written out below.
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], host::FormatTraceEvent(reference.traces[i]));
  // The key pressed at 1.3 s is read at the end of the pass, whose delay ends on the next tick.
  EXPECT_EQ(lines.back(), R"({"event":"exit","status":0,"t":1.354577})");
}

TEST(CaptureRun, TheTraceOfAnEga64ProbeListsItsRefusals) {
  const ScratchFolder folder;
  const std::string path = folder.Path("ega64.jsonl");
  const auto result = Capture({"--adapter", "ega64", "--start-time", "43200", "--trace", path});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> modes;
  for (const std::string& line : Lines(ReadFile(path))) {
    ASSERT_TRUE(line.starts_with("{\"event\":\"") && line.ends_with("}")) << line;
    // The time is cut off, so the list shows the order of the attempts and their results without
    // depending on when they were made.
    if (line.starts_with(R"({"event":"mode")"))
      modes.push_back(line.substr(0, line.find(",\"t\":")));
  }
  // Modes 12 and 13 are refused, 9 is accepted, and 8 is refused on page 1. The run then passes
  // through text, mode 0, and is granted mode 8 on page 0. The last mode 0 is the return to text
  // at the end.
  const std::vector<std::string> expected{
      R"({"event":"mode","mode":12,"page":0,"ok":false)",
      R"({"event":"mode","mode":13,"page":0,"ok":false)",
      R"({"event":"mode","mode":9,"page":0,"ok":true)",
      R"({"event":"mode","mode":8,"page":1,"ok":false)",
      R"({"event":"mode","mode":0,"page":0,"ok":true)",
      R"({"event":"mode","mode":8,"page":0,"ok":true)",
      R"({"event":"mode","mode":0,"page":0,"ok":true)",
  };
  EXPECT_EQ(modes, expected);
}

TEST(CaptureRun, ScriptedPointerEventsEndTheAnimation) {
  const std::vector<std::pair<std::string, std::string>> scripts{
      {"a move into the next cell", "1 move 8 0\n"},
      {"a completed left click", "1 press left\n1.1 release left\n"},
  };
  for (const auto& [what, script] : scripts) {
    SCOPED_TRACE(what);
    const ScratchFolder folder;
    std::ofstream(folder.Path("events.txt")) << script;
    const auto result = Capture({"--start-time", "43200", "--input", folder.Path("events.txt"),
                                 "--trace", folder.Path("run.jsonl")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string last = Lines(ReadFile(folder.Path("run.jsonl"))).back();
    ASSERT_TRUE(last.starts_with(R"({"event":"exit","status":0,"t":1.)")) << last;
    // The last event must come at or after 1 s, when the script acts, and before 1.25 s. A run
    // that ended by itself or missed the pointer event falls outside that quarter of a second.
    EXPECT_LT(std::stod(last.substr(last.find("\"t\":") + 4)), 1.25) << last;
  }
}

TEST(CaptureRun, ARunThatDoesNotEndIsStoppedAtTheLimit) {
  const ScratchFolder folder;
  std::ofstream(folder.Path("events.txt")) << "0.5 move 1 0\n";  // stays in the same cell
  // The script takes the place of the default key at 2 s, or this run would have ended before the
  // limit. A move of 1 is not enough to end it, while the 8 in the test above is.
  const auto result = Capture({"--start-time", "43200", "--input", folder.Path("events.txt"),
                               "--limit", "3", "--trace", folder.Path("run.jsonl")});
  EXPECT_EQ(result.status, 124);
  EXPECT_EQ(result.err,
            "halvo-capture: the run was still going after 3 emulated seconds and was stopped "
            "(status 124); end it with a key from --seconds or an --input script (a run that asks "
            "for several keys needs a script with each of them), or give a later --limit\n");
  // A stopped run still closes its trace with an exit event, which carries status 124 and the time
  // of the limit, so a reader of the trace can tell it from a run that ended.
  EXPECT_EQ(Lines(ReadFile(folder.Path("run.jsonl"))).back(),
            R"({"event":"exit","status":124,"t":3})");
}

}  // namespace
