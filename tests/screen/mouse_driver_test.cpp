// The machine's mouse driver: its answers to interrupt 0x33, the pointer moved only by host
// motion, and the place kept across mode switches.
#include <gtest/gtest.h>

#include "host/headless/headless.hpp"
#include "screen/interrupts.hpp"
#include "screen/machine.hpp"
#include "screen/mouse_driver.hpp"
#include "screen/services.hpp"

namespace {

using screen::MouseDriver;
using screen::RegisterRecordX;

// These tests drive the mouse driver mainly through its interrupt handler: registers go in, the
// handler changes them in place, and the answers or the driver's own fields are checked. Host
// motion, button presses and mode changes reach the driver by direct calls, so a test can mix both
// sides in a chosen order. The fixture holds one driver that starts in the 640 by 200 range of 80
// by 25 text, which puts the pointer at 320, 100. The last test goes through the whole machine
// instead, with input queued at a headless host.
class MouseDriverTest : public ::testing::Test {
 protected:
  // Google Test builds a new fixture for each test, so limits, counters and buttons set in one
  // test cannot leak into the next.
  void SetUp() override {
    screen::ResetMouseDriver(driver_, true, screen::VirtualRangeOf(0, 80, 25));
  }

  // Works on a local record and returns it after the handler has changed it, so a caller sees the
  // answers and not what was sent. Calls that need the later registers build their own record.
  RegisterRecordX Call(int16_t function, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0) {
    RegisterRecordX r{function, bx, cx, dx, 0, 0, 0, 0, 0, 0};
    screen::MouseInterrupt(driver_, r);
    return r;
  }
  RegisterRecordX Read() { return Call(3); }

  MouseDriver driver_;
};

TEST_F(MouseDriverTest, PowersOnHiddenAtTheCentreOfTheStartScreen) {
  const RegisterRecordX r = Read();
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 100);
  EXPECT_EQ(r.bx, 0);
  EXPECT_FALSE(screen::PointerVisible(driver_));
  // Fifty rows double the height to 400, so the centre moves from 100 to 200.
  screen::ResetMouseDriver(driver_, true, screen::VirtualRangeOf(0, 80, 50));
  EXPECT_EQ(Read().dx, 200);
}

TEST_F(MouseDriverTest, ResetsAnswerInstalledWithThreeButtonsAndCentreThePointer) {
  for (int16_t function : {int16_t{0x00}, int16_t{0x21}}) {
    screen::MouseModeChanged(driver_, screen::VirtualRangeOf(12, 80, 25));
    // Narrowed limits, a moved pointer and a visible state give the reset something to undo;
    // without them the checks below could pass with a reset that did nothing.
    Call(7, 0, 100, 200);
    screen::MouseMotion(driver_, -50, 300);
    Call(1);
    const RegisterRecordX r = Call(function);
    EXPECT_EQ(r.ax, -1) << function;
    EXPECT_EQ(r.bx, 3) << function;
    const RegisterRecordX position = Read();
    EXPECT_EQ(position.cx, 320) << function;
    // Half of mode 12's 480 lines, so a reset centres in the current mode's range and not in the
    // start screen's.
    EXPECT_EQ(position.dx, 240) << function;
    EXPECT_EQ(driver_.maxX, 639) << function;
    EXPECT_FALSE(screen::PointerVisible(driver_)) << function;
  }
}

// The counter starts at -1 and the pointer shows at 0. Two hides take it from 0 to -2, so the
// first show after them reaches only -1 and a second is needed.
TEST_F(MouseDriverTest, ShowAndHideKeepACounter) {
  Call(1);
  EXPECT_TRUE(screen::PointerVisible(driver_));
  Call(1);  // already shown: the counter stays at 0
  Call(2);
  EXPECT_FALSE(screen::PointerVisible(driver_));
  Call(2);
  Call(1);
  EXPECT_FALSE(screen::PointerVisible(driver_));
  Call(1);
  EXPECT_TRUE(screen::PointerVisible(driver_));
}

// Buttons 0, 1 and 2 become bits 1, 2 and 4. Left and middle give 1 + 4 = 5; pressing right and
// releasing left then leaves 2 + 4 = 6.
TEST_F(MouseDriverTest, ReportsButtonsAsBitsLeftRightMiddle) {
  screen::MouseButton(driver_, 0, true);
  EXPECT_EQ(Read().bx, 1);
  screen::MouseButton(driver_, 2, true);
  EXPECT_EQ(Read().bx, 5);
  screen::MouseButton(driver_, 1, true);
  screen::MouseButton(driver_, 0, false);
  EXPECT_EQ(Read().bx, 6);
  screen::MouseButton(driver_, 7, true);  // no such button
  EXPECT_EQ(Read().bx, 6);
}

TEST_F(MouseDriverTest, MotionCarriesFractionsAndReportsXInTheModesSteps) {
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(12, 80, 25));
  // The place becomes 320.6 and still reads 320; the second move makes it 321.2, which reads 321.
  // Rounding the stored place after each move would lose such small motions.
  screen::MouseMotion(driver_, 0.6, 0.6);
  EXPECT_EQ(Read().cx, 320);
  screen::MouseMotion(driver_, 0.6, 0.6);
  EXPECT_EQ(Read().cx, 321);
  EXPECT_EQ(Read().dx, 101);
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(13, 80, 25));  // steps of 2
  // 321.2 + 1 = 322.2 reads 322. Had the switch to steps of 2 snapped the stored place to 320,
  // this move would still read 320.
  screen::MouseMotion(driver_, 1.0, 0);
  EXPECT_EQ(Read().cx, 322);
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(0, 80, 25));  // 80 columns: every pixel
  EXPECT_EQ(Read().cx, 322);
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(0, 40, 25));  // steps of 16
  // 322.2 + 15 = 337.2, and the highest multiple of 16 not above it is 336.
  screen::MouseMotion(driver_, 15, 0);
  EXPECT_EQ(Read().cx, 336);
}

TEST_F(MouseDriverTest, MotionStopsAtTheEdges) {
  screen::MouseMotion(driver_, -1000, 1000);
  EXPECT_EQ(Read().cx, 0);
  EXPECT_EQ(Read().dx, 199);
  // Overshoot is dropped, not remembered: y continues from 199, so 199 - 2.5 = 196.5 reads 196.
  screen::MouseMotion(driver_, 2000, -2.5);
  EXPECT_EQ(Read().cx, 639);
  EXPECT_EQ(Read().dx, 196);
}

TEST_F(MouseDriverTest, AModeSwitchKeepsThePlaceClampedToTheNewRange) {
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(12, 80, 25));
  EXPECT_EQ(Read().cx, 320);
  EXPECT_EQ(Read().dx, 100);  // the same numbers, not rescaled
  // Takes the pointer to 620, 450, which fits mode 12 but lies below the last line of mode 9, so
  // the next switch has to clamp y to 349 while x stays.
  screen::MouseMotion(driver_, 300, 350);
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(9, 80, 25));
  EXPECT_EQ(Read().cx, 620);
  EXPECT_EQ(Read().dx, 349);
  screen::MouseModeChanged(driver_, screen::VirtualRangeOf(3, 80, 25));
  EXPECT_EQ(Read().dx, 347);
  EXPECT_EQ(driver_.maxX, 719);
}

TEST_F(MouseDriverTest, SetPositionIsClampedToTheLimits) {
  Call(4, 0, 100, 50);
  EXPECT_EQ(Read().cx, 100);
  EXPECT_EQ(Read().dx, 50);
  Call(7, 0, 200, 40);  // given the wrong way round
  EXPECT_EQ(driver_.minX, 40);
  EXPECT_EQ(driver_.maxX, 200);
  Call(8, 0, 60, 80);
  EXPECT_EQ(Read().dx, 60);  // moved into the new limits
  // Both coordinates lie outside the limits, x above 200 and y below 60, so each is pulled to its
  // nearest limit.
  Call(4, 0, 1000, -5);
  EXPECT_EQ(Read().cx, 200);
  EXPECT_EQ(Read().dx, 60);
  screen::MouseMotion(driver_, -500, 500);
  EXPECT_EQ(Read().cx, 40);
  EXPECT_EQ(Read().dx, 80);
}

TEST_F(MouseDriverTest, TextPointerMasksAreKept) {
  EXPECT_EQ(driver_.screenMask, screen::kDefaultScreenMask);
  // The type travels in bx, the screen mask in cx and the cursor mask in dx.
  Call(0x0A, 0, 0, 0x7FFF);
  EXPECT_EQ(driver_.cursorType, 0);
  EXPECT_EQ(driver_.screenMask, 0);
  EXPECT_EQ(driver_.cursorMask, 0x7FFF);
}

TEST_F(MouseDriverTest, AnExclusionAreaHidesThePointerInsideItUntilShownAgain) {
  Call(1);
  // The corners are 300, 90 in cx and dx and 340, 110 in the sixth and seventh fields; the pointer
  // at 320, 100 lies inside.
  RegisterRecordX area{0x10, 0, 300, 90, 0, 340, 110, 0, 0, 0};
  screen::MouseInterrupt(driver_, area);
  EXPECT_FALSE(screen::PointerVisible(driver_));
  screen::MouseMotion(driver_, 100, 0);
  EXPECT_TRUE(screen::PointerVisible(driver_));
  // Back inside the area, where the show call has to drop the area itself: the counter is already
  // at 0 and cannot rise.
  screen::MouseMotion(driver_, -100, 0);
  Call(1);
  EXPECT_TRUE(screen::PointerVisible(driver_));
}

TEST_F(MouseDriverTest, StateSizeVersionAndType) {
  EXPECT_EQ(Call(0x15).bx, screen::kMouseStateBytes);
  const RegisterRecordX version = Call(0x24);
  EXPECT_EQ(version.bx, 0x0805);
  EXPECT_EQ(version.cx, screen::kMouseDriverType);
}

TEST_F(MouseDriverTest, ADisabledDriverIgnoresMotionUntilEnabled) {
  EXPECT_EQ(Call(0x1F).ax, 0x1F);
  screen::MouseMotion(driver_, 80, 0);
  EXPECT_EQ(Read().cx, 320);
  Call(0x20);
  // Motion made while disabled is lost, not saved up: 320 + 80 = 400, where a kept move would have
  // given 480.
  screen::MouseMotion(driver_, 80, 0);
  EXPECT_EQ(Read().cx, 400);
}

TEST_F(MouseDriverTest, UnknownFunctionsLeaveTheRegistersAlone) {
  // Each register holds a different value, so a swapped or overwritten one would show up.
  const RegisterRecordX sent{0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  RegisterRecordX r = sent;
  screen::MouseInterrupt(driver_, r);
  EXPECT_EQ(r, sent);
}

TEST_F(MouseDriverTest, SavedStateComesBackFromProgramMemory) {
  screen::Array<int16_t> area;
  area.Dimension(screen::kMouseStateBytes / 2 + 1, "test");
  const screen::FarAddress at = screen::AddressOf(area, 1);
  Call(7, 0, 16, 400);
  Call(4, 0, 104, 33);
  // Fractions of a quarter and three quarters prove that the saved state holds the exact place,
  // not the whole numbers that function 3 reports.
  screen::MouseMotion(driver_, 0.25, 0.75);
  Call(1);
  RegisterRecordX save{0x16, 0, 0, at.offset, 0, 0, 0, 0, 0, at.segment};
  screen::MouseInterrupt(driver_, save);
  EXPECT_EQ(area[0], 0);  // written from element 1 on
  EXPECT_NE(area[1], 0);

  const MouseDriver saved = driver_;
  // Reset and motion move the live driver away from what was saved, so the checks after the
  // restore cannot pass by leftover values.
  Call(0);
  screen::MouseMotion(driver_, 17, 3);
  RegisterRecordX restore{0x17, 0, 0, at.offset, 0, 0, 0, 0, 0, at.segment};
  screen::MouseInterrupt(driver_, restore);
  EXPECT_DOUBLE_EQ(driver_.x, saved.x);
  EXPECT_DOUBLE_EQ(driver_.y, saved.y);
  EXPECT_EQ(driver_.minX, 16);
  EXPECT_EQ(driver_.maxX, 400);
  EXPECT_TRUE(screen::PointerVisible(driver_));
  screen::ForgetMemory(area);
}

TEST_F(MouseDriverTest, RestoringFromMemoryWithoutASavedStateChangesNothing) {
  screen::Array<int16_t> area;
  area.Dimension(40, "test");
  // Moves the pointer off the centre, so a restore that wrongly fell back to a reset would be
  // noticed.
  screen::MouseMotion(driver_, 9, 9);
  const MouseDriver before = driver_;
  const screen::FarAddress at = screen::AddressOf(area, 1);
  RegisterRecordX zeros{0x17, 0, 0, at.offset, 0, 0, 0, 0, 0, at.segment};
  screen::MouseInterrupt(driver_, zeros);  // memory of zeros is no saved state
  RegisterRecordX nowhere{0x17, 0, 0, 2, 0, 0, 0, 0, 0, 0x0001};
  screen::MouseInterrupt(driver_, nowhere);
  area.Dimension(4, "test");  // too short for a state
  RegisterRecordX shortArea{0x16, 0, 0, at.offset, 0, 0, 0, 0, 0, at.segment};
  screen::MouseInterrupt(driver_, shortArea);
  EXPECT_EQ(area[1], 0);
  EXPECT_DOUBLE_EQ(driver_.x, before.x);
  EXPECT_DOUBLE_EQ(driver_.y, before.y);
  EXPECT_EQ(driver_.minX, before.minX);
  screen::ForgetMemory(area);
}

// Through the machine: host input reaches the driver at the interrupt call, and the mode
// services tell the driver about each switch.
TEST(MachineMouse, HostInputArrivesAtEachCallAndModeSwitchesKeepThePlace) {
  host::HeadlessHost host(0);
  screen::PowerOn({}, host);
  // 320 + 8.5 = 328.5 and 100 - 4.25 = 95.75, read below as 328 and 95. Button 1 sets bit 2.
  host.At(0, screen::InputEvent::Move(8.5, -4.25));
  host.At(0, screen::InputEvent::Press(1, true));
  screen::RegisterRecord in{3, 0, 0, 0, 0, 0, 0, 0};
  screen::RegisterRecord out;
  screen::CallInterrupt(0x33, in, out);
  EXPECT_EQ(out.bx, 2);
  EXPECT_EQ(out.cx, 328);
  EXPECT_EQ(out.dx, 95);
  screen::SetScreenMode(12);
  screen::CallInterrupt(0x33, in, out);
  EXPECT_EQ(out.cx, 328);
  EXPECT_EQ(out.dx, 95);
  EXPECT_EQ(screen::TheMachine().mouse.range.height, 480);
  screen::SetScreenMode(0);
  // At 40 columns x is reported in steps of 16, so the kept 328.5 reads 320; a change of text
  // width must therefore reach the driver as a mode switch does.
  screen::SetTextSize(40, -1);
  screen::CallInterrupt(0x33, in, out);
  EXPECT_EQ(out.cx, 320);
}

}  // namespace
