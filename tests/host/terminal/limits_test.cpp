// The terminal's limits: sizes past the bounds not believed, the picture capped in 64-bit
// arithmetic and placed in the middle, a multiplexer asked no kitty or sixel query, and the
// answers still on their way read before the terminal is given back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "host/terminal/detect.hpp"
#include "host/terminal/setup.hpp"
#include "host/terminal/sixel.hpp"

namespace host::terminal {
namespace {

struct SizeCase {
  const char* name;
  int cellWidth, cellHeight, windowWidth, windowHeight, maxWidth, maxHeight;
  bool sixel;
  int keptCellWidth, keptWindowWidth, keptMaxWidth;
};

class SaneAnswersTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SaneAnswersTest, SizesPastTheBoundsAreNotBelieved) {
  const SizeCase& c = GetParam();
  Answers answers;
  answers.sixel = c.sixel;
  answers.cellWidth = c.cellWidth;
  answers.cellHeight = c.cellHeight;
  answers.windowWidth = c.windowWidth;
  answers.windowHeight = c.windowHeight;
  answers.maxWidth = c.maxWidth;
  answers.maxHeight = c.maxHeight;
  const Answers sane = SaneAnswers(answers);
  EXPECT_EQ(sane.cellWidth, c.keptCellWidth);
  EXPECT_EQ(sane.cellHeight == 0, c.keptCellWidth == 0) << "a size is kept or dropped whole";
  EXPECT_EQ(sane.windowWidth, c.keptWindowWidth);
  EXPECT_EQ(sane.maxWidth, c.keptMaxWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SaneAnswersTest,
    testing::Values(SizeCase{"xterm", 6, 13, 600, 520, 1000, 1000, true, 6, 600, 1000},
                    SizeCase{"huge cell", 100000, 100000, 0, 0, 0, 0, true, 0, 0,
                             kUnknownSixelSide},
                    SizeCase{"1000-px cell", 1000, 1000, 0, 0, 0, 0, false, 0, 0, 0},
                    SizeCase{"largest int", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                             true, 0, 0, kUnknownSixelSide},
                    SizeCase{"zero", 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
                    SizeCase{"negative", -8, 16, -640, 480, -1, 5, true, 0, 0, kUnknownSixelSide},
                    SizeCase{"one side only", 8, 0, 640, 0, 2000, 0, true, 0, 0, kUnknownSixelSide},
                    SizeCase{"the bounds", kMostCellSide, 1, kMostPictureSide, 1, kMostPictureSide,
                             1, false, kMostCellSide, kMostPictureSide, kMostPictureSide}),
    [](const testing::TestParamInfo<SizeCase>& param) {
      std::string name = param.param.name;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });

TEST(LimitsTest, EveryPlacementLiesWithinTheBoundsAndTheTextArea) {
  const PixelGeometry geometries[] = {
      {100, 40, 8, 16, 0, 0},             // 800 x 624: the picture whole
      {140, 46, 8, 19, 1000, 1000},       // xterm at ~1100 px: its largest sixel
      {184, 60, 6, 13, 1000, 780},        // as xterm answers at 1104 x 780
      {65535, 65535, 256, 256, 0, 0},     // every side at its most
      {2000, 1000, 8, 16, 0, 0},          // 16000 x 16000
      {INT_MAX, INT_MAX, 256, 256, 0, 0}  // past any pty: 64-bit sums
  };
  for (const PixelGeometry& geometry : geometries) {
    for (const Scaling scaling : {Scaling::Sharp, Scaling::Integer}) {
      const PixelPlacement placed = PlacePixels(640, 480, geometry, scaling);
      ASSERT_GT(placed.width, 0) << geometry.columns;
      EXPECT_LE(placed.width, kMostPictureSide);
      EXPECT_LE(int64_t{placed.width} * placed.height, kMostPicturePixels) << geometry.columns;
      if (geometry.maxWidth > 0) {  // the whole image, from its cell's corner
        EXPECT_LE(placed.left + placed.width, geometry.maxWidth);
        EXPECT_LE(placed.top + placed.height, geometry.maxHeight);
      }
      // In the middle of the text area, off its last row.
      const int64_t areaWidth = int64_t{geometry.columns} * geometry.cellWidth;
      const int64_t left = int64_t{placed.column} * geometry.cellWidth + placed.left;
      EXPECT_LE(std::abs(2 * left + placed.width - areaWidth), 2 * geometry.cellWidth)
          << geometry.columns;
      const int64_t bottom =
          (int64_t{placed.row} * geometry.cellHeight + placed.top + placed.height);
      EXPECT_LE(bottom, int64_t{geometry.rows - 1} * geometry.cellHeight);
    }
  }
}

// A pseudo-terminal whose far side answers each device attributes query with `answer` and
// gives back everything it read.
std::string PlayQueries(std::string answer, bool multiplexer, bool drain) {
  int near = -1, far = -1;
  if (openpty(&near, &far, nullptr, nullptr, nullptr) != 0) return "no pseudo-terminal";
  termios raw{};
  tcgetattr(near, &raw);
  cfmakeraw(&raw);
  tcsetattr(near, TCSANOW, &raw);
  std::string seen;
  std::thread terminal([&] {
    char buffer[512];
    for (int i = 0; i < 40; ++i) {
      pollfd ready{far, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      const ssize_t got = read(far, buffer, sizeof buffer);
      if (got <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(got));
      if (std::string_view(buffer, static_cast<std::size_t>(got)).find("\x1b[c") !=
          std::string_view::npos)
        (void)!write(far, answer.data(), answer.size());
    }
  });
  bool drained = true;
  if (drain) drained = Drain(near, near, 300);
  else Probe(near, near, 100, 1000, 256, multiplexer);
  terminal.join();
  // What the drain left unread would reach the shell.
  char rest[64];
  pollfd unread{near, POLLIN, 0};
  const ssize_t left = poll(&unread, 1, 50) == 1 ? read(near, rest, sizeof rest) : 0;
  close(near);
  close(far);
  if (!drained) return "no answer to the drain";
  if (left > 0) return "left unread: " + std::string(rest, static_cast<std::size_t>(left));
  return seen;
}

TEST(LimitsTest, AMultiplexerIsAskedNoKittyOrSixelQuery) {
  const std::string asked = PlayQueries("\x1b[?62;4c", true, false);
  EXPECT_EQ(asked, DetectionQueries(false)) << "a multiplexer takes the kitty query for a title";
  EXPECT_EQ(asked.find("\x1b_G"), std::string::npos);
  EXPECT_NE(PlayQueries("\x1b[?62;4c", false, false).find(SixelQueries()), std::string::npos)
      << "outside one, a sixel terminal is asked the sixel queries";
}

TEST(LimitsTest, TheDrainReadsEveryAnswerStillOnItsWay) {
  // mlterm answers the reset of the colour registers at the end: read, not left for the shell.
  const std::string seen = PlayQueries("\x1b[?1;0;1024S\x1b[?62;4c", false, true);
  EXPECT_EQ(seen, "\x1b[c");
}

}  // namespace
}  // namespace host::terminal
