// The timing lines' exact text: the window's end-to-end test and its benchmark read the draw
// lines' fields by position and the other lines by their words.
#include "host/window/timing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using host::window::DrawReport;
using host::window::PointerMove;

// A text byte is printed as the number its signed char holds: 0x82 is 130 unsigned, so it comes
// out as 130 - 256 = -126. That expectation holds only where char is signed.
TEST(TimingLine, SaysWhatTheMachineWasGiven) {
  EXPECT_EQ(host::window::KeyLine(27), "halvo-perf: keystroke of key 27");
  EXPECT_EQ(host::window::TextByteLine('x'), "halvo-perf: keystroke of text byte 120");
  EXPECT_EQ(host::window::TextByteLine('\x82'), "halvo-perf: keystroke of text byte -126");
  EXPECT_EQ(host::window::ButtonLine(0, true), "halvo-perf: button 0 down");
  EXPECT_EQ(host::window::ButtonLine(2, false), "halvo-perf: button 2 up");
  // The flag in the third field picks the wording. False prints the movement itself; true takes
  // the last pair as the start and adds the movement, so 100,90 with 10,-5 ends at 110,85. The
  // converted move is rounded to two decimals.
  EXPECT_EQ(host::window::PointerLine(PointerMove{3, -2, false, {}}, {2.5, -0.8333}),
            "halvo-perf: pointer moved 3,-2 in the window, a move of 2.50,-0.83");
  EXPECT_EQ(host::window::PointerLine(PointerMove{10, -5, true, {100, 90}}, {8, -2}),
            "halvo-perf: pointer 100,90 to 110,85 on the screen, a move of 8.00,-2.00");
}

TEST(TimingLine, SaysWhyARunStoppedAndWhereAScreenshotWent) {
  EXPECT_EQ(host::window::StopLine(130, "a stop signal"),
            "halvo-perf: stop with status 130: a stop signal");
  EXPECT_EQ(host::window::StopLine(0, "the window was closed"),
            "halvo-perf: stop with status 0: the window was closed");
  // The path is printed without quotes even when it has spaces, so it runs to the end of the line.
  EXPECT_EQ(host::window::ScreenshotLine("/home/u/Pictures/Halvo 2026-12-23 10-59-03.png"),
            "halvo-perf: screenshot /home/u/Pictures/Halvo 2026-12-23 10-59-03.png");
}

DrawReport ADraw() {
  DrawReport draw;
  draw.place = {80, 0, 640, 480};
  draw.written = {100, 20, 300, 200};
  draw.areas = 3;
  draw.convertedMicros = 411.6;
  draw.mode = 13;
  draw.sourceWidth = 320;
  draw.sourceHeight = 200;
  draw.coloursVersion = 57;
  draw.indicesVersion = 4;
  return draw;
}

// Durations are rounded, not cut off: 523.4 becomes 523 and 411.6 becomes 412. The time keeps six
// decimals.
TEST(TimingLine, GivesADrawsFieldsInTheirPlaces) {
  EXPECT_EQ(
      host::window::DrawLine(12, 1798000000.1234567, ADraw(), 523.4),
      "halvo-perf: draw 12 at 1798000000.123457 mode 13 colours 57 pixels 4 took 523 us"
      " place 80 0 640 480 source 320 200 written 100 20 300 200 in 3 areas converted in 412 us");
}

// A fixed clock lets the stamp be matched exactly; .5 has an exact binary form, so it prints as
// .500000.
double TheWallClock() { return 1798000000.5; }

TEST(TimingLines, WriteOnlyWhenWantedAndNumberTheDraws) {
  host::window::TimingLines quiet(false, TheWallClock);
  testing::internal::CaptureStderr();
  quiet.Drawn(ADraw());
  quiet.KeyKeystroke(13);
  quiet.Stopped(0, "the window was closed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  host::window::TimingLines lines(true, TheWallClock);
  // Reading the capture above ended it, so the second object needs a new one. Only draws advance
  // the number: the button line between them leaves the next draw at 2. The test supplies no
  // duration, so the pattern takes any digits there.
  testing::internal::CaptureStderr();
  lines.Drawn(ADraw());
  lines.ButtonChanged(1, true);
  lines.Drawn(ADraw());
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      testing::MatchesRegex("halvo-perf: draw 1 at 1798000000.500000 mode 13 colours 57 pixels 4 "
                            "took [0-9]+ us place 80 0 640 480 [^\n]*\n"
                            "halvo-perf: button 1 down\n"
                            "halvo-perf: draw 2 at 1798000000.500000 [^\n]*\n"));
}

}  // namespace
