// The software-interrupt call: dispatch to the machine's handlers, the vector read, segment
// registers, the test override, and the segment:offset handles of program memory.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/headless/headless.hpp"
#include "screen/interrupts.hpp"
#include "screen/machine.hpp"

namespace {

using screen::FarAddress;
using screen::RegisterRecord;
using screen::RegisterRecordX;

// Drives the emulated PC's interrupt calls and its segment:offset memory against a headless host.
// Both fixtures power on a machine first, and the free functions of `screen` then act on that one
// shared machine, so a second power-on in mid-test swaps its configuration. Registers travel as
// plain records: one goes in, a handler or override may change it, and the result lands in the
// caller's `out`. Overrides and memory handles are dropped in the teardown so that nothing carries
// over to the next test.
class Interrupts : public ::testing::Test {
 protected:
  void PowerOn(bool mouse) {
    screen::MachineConfig config;
    config.mouse = mouse;
    screen::PowerOn(config, host_);
  }
  void SetUp() override { PowerOn(true); }
  void TearDown() override { screen::ClearInterruptOverrides(); }

  // The vector of `number` as function 0x35 of interrupt 0x21 reads it.
  FarAddress Vector(int16_t number) {
    // The high byte 0x35 selects the vector read and the low byte names the interrupt, so 0x33 is
    // sent as ax = 0x3533. The answer comes back as es:bx.
    RegisterRecordX in{static_cast<int16_t>(0x3500 | number), 0, 0, 0, 0, 0, 0, 0, -1, -1};
    RegisterRecordX out;
    screen::CallInterruptX(0x21, in, out);
    EXPECT_EQ(out.ax, in.ax);
    return {out.es, out.bx};
  }

  host::HeadlessHost host_{0};
};

TEST_F(Interrupts, WithoutADriverInterrupt0x33ReturnsTheRegistersAsSent) {
  PowerOn(false);
  // Every register holds a different value, so a swapped or cleared one would show in the
  // comparison.
  const RegisterRecord sent{3, 11, 22, 33, 44, 55, 66, 77};
  RegisterRecord out;
  screen::CallInterrupt(0x33, sent, out);
  EXPECT_EQ(out, sent);
  // Segments other than -1 are passed through as they are, which lets the whole record compare
  // equal.
  const RegisterRecordX sentX{0, 1, 2, 3, 4, 5, 6, 7, 0x345, 0x678};
  RegisterRecordX outX;
  screen::CallInterruptX(0x33, sentX, outX);
  EXPECT_EQ(outX, sentX);
}

TEST_F(Interrupts, AnInterruptWithNoHandlerReturnsTheRegistersAsSent) {
  const RegisterRecord sent{0x0E41, 1, 2, 3, 4, 5, 6, 7};
  RegisterRecord out;
  screen::CallInterrupt(0x10, sent, out);
  EXPECT_EQ(out, sent);
  // Functions of 0x21 other than the vector read are not answered either.
  screen::CallInterrupt(0x21, sent, out);
  EXPECT_EQ(out, sent);
}

TEST_F(Interrupts, TheInstalledDriverAnswersInterrupt0x33) {
  const RegisterRecord reset{0, 0, 0, 0, 0, 0, 0, 0};
  RegisterRecord out;
  screen::CallInterrupt(0x33, reset, out);
  // In the mouse interface, -1 in ax after function 0 reports a driver and bx holds its number of
  // buttons.
  EXPECT_EQ(out.ax, -1);
  EXPECT_EQ(out.bx, 3);
}

TEST_F(Interrupts, TheVectorOf0x33HasASegmentOnlyWhileADriverIsInstalled) {
  const FarAddress installed = Vector(0x33);
  EXPECT_EQ(installed.segment, screen::kMouseDriverSegment);
  EXPECT_NE(installed.segment, 0);
  EXPECT_NE(Vector(0x21).segment, 0);
  PowerOn(false);
  EXPECT_EQ(Vector(0x33).segment, 0);
  // An override counts as a handler even with no driver installed, so the vector gains a segment;
  // nullptr takes it away again.
  screen::OverrideInterrupt(0x33, [](RegisterRecordX&) {});
  EXPECT_NE(Vector(0x33).segment, 0);
  screen::OverrideInterrupt(0x33, nullptr);
  EXPECT_EQ(Vector(0x33).segment, 0);
}

TEST_F(Interrupts, SegmentsOfMinusOneKeepTheProgramsSegmentOthersGoThrough) {
  std::vector<RegisterRecordX> seen;
  // The lambda refers to the local `seen`, so it must not be called once the test body has
  // returned.
  screen::OverrideInterrupt(0x33, [&](RegisterRecordX& r) {
    seen.push_back(r);
    r.es = 0x4444;
  });
  RegisterRecordX out;
  screen::CallInterruptX(0x33, {1, 0, 0, 0, 0, 0, 0, 0, -1, -1}, out);
  screen::CallInterruptX(0x33, {1, 0, 0, 0, 0, 0, 0, 0, 0x2345, 0x0123}, out);
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].ds, screen::kProgramDataSegment);
  EXPECT_EQ(seen[0].es, screen::kProgramDataSegment);
  EXPECT_EQ(seen[1].ds, 0x2345);
  EXPECT_EQ(seen[1].es, 0x0123);
  EXPECT_EQ(out.ds, 0x2345);
  EXPECT_EQ(out.es, 0x4444);  // as the handler left it
}

TEST_F(Interrupts, EachCallIsAPollingPointForHostInput) {
  host_.At(0, screen::InputEvent::Move(16, 8));
  host_.At(0, screen::InputEvent::Press(0, true));
  RegisterRecord out;
  screen::CallInterrupt(0x33, {3, 0, 0, 0, 0, 0, 0, 0}, out);
  EXPECT_EQ(out.bx, 1);
  // The move of 16, 8 shows as 320 + 16 and 100 + 8; bx = 1 is the bit of button 0.
  EXPECT_EQ(out.cx, 336);
  EXPECT_EQ(out.dx, 108);
}

TEST_F(Interrupts, AQuitArrivingAtACallEndsTheProgramThere) {
  host_.At(0, screen::InputEvent::Stop(0));
  RegisterRecord out;
  // The stop leaves the call as an exception, so no code after the call runs.
  EXPECT_THROW(screen::CallInterrupt(0x33, {3, 0, 0, 0, 0, 0, 0, 0}, out), screen::ProgramEnd);
}

class ProgramMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::PowerOn({}, host_);
    // The argument is the highest index, not the count: `a_` has elements 0 to 7 (16 bytes) and
    // `b_` 0 to 3 (8 bytes).
    a_.Dimension(7, "test");
    b_.Dimension(3, "test");
  }
  void TearDown() override {
    screen::ForgetMemory(a_);
    screen::ForgetMemory(b_);
  }

  host::HeadlessHost host_{0};
  screen::Array<int16_t> a_, b_;
};

TEST_F(ProgramMemory, EachBlockKeepsItsOwnSegmentAndElementsAreTwoBytesApart) {
  const FarAddress a0 = screen::AddressOf(a_, 0);
  const FarAddress a3 = screen::AddressOf(a_, 3);
  const FarAddress b1 = screen::AddressOf(b_, 1);
  EXPECT_NE(a0.segment, 0);
  EXPECT_EQ(a3.segment, a0.segment);
  EXPECT_EQ(a3.offset, a0.offset + 6);
  EXPECT_NE(b1.segment, a0.segment);
  a_.Dimension(100, "test");  // re-sized: the same handle
  EXPECT_EQ(screen::AddressOf(a_, 0), a0);
}

TEST_F(ProgramMemory, BytesGoLittleEndianIntoTheElements) {
  const std::array<uint8_t, 3> bytes{0x34, 0x12, 0xFF};
  ASSERT_TRUE(screen::WriteMemory(screen::AddressOf(a_, 1), bytes));
  EXPECT_EQ(a_[0], 0);
  EXPECT_EQ(a_[1], 0x1234);
  // Only the low byte of element 2 was written; its high byte keeps the earlier zero.
  EXPECT_EQ(a_[2], 0x00FF);
  a_[3] = -2;
  std::array<uint8_t, 4> back{};
  ASSERT_TRUE(screen::ReadMemory(screen::AddressOf(a_, 2), back));
  EXPECT_EQ(back, (std::array<uint8_t, 4>{0xFF, 0x00, 0xFE, 0xFF}));
  // An odd offset starts in the high byte of an element.
  const FarAddress odd{screen::AddressOf(a_, 0).segment, 3};
  const std::array<uint8_t, 1> one{0xAB};
  ASSERT_TRUE(screen::WriteMemory(odd, one));
  EXPECT_EQ(a_[1], static_cast<int16_t>(0xAB34));
}

TEST_F(ProgramMemory, AddressesThatNameNoMemoryAreRefusedWithoutTouchingAnything) {
  std::array<uint8_t, 4> bytes{1, 2, 3, 4};
  // Element 3 is the last of `b_`, so two bytes remain from here. A write of four is refused
  // whole, not cut short.
  const FarAddress last = screen::AddressOf(b_, 3);
  EXPECT_FALSE(screen::WriteMemory(last, bytes));  // runs past the end
  EXPECT_EQ(b_[3], 0);
  EXPECT_TRUE(screen::WriteMemory(last, std::span<const uint8_t>(bytes).first(2)));
  EXPECT_EQ(b_[3], 0x0201);
  EXPECT_FALSE(screen::ReadMemory({0x0001, 0}, bytes));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_FALSE(screen::WriteMemory({screen::AddressOf(b_, 0).segment, -2}, bytes));
  // An index outside the block gives segment 0, the same mark as a missing interrupt vector.
  EXPECT_EQ(screen::AddressOf(b_, -1).segment, 0);
  EXPECT_EQ(screen::AddressOf(b_, 40000).segment, 0);
  // The array still has its storage, but an address taken earlier stops working once its block is
  // forgotten.
  screen::ForgetMemory(b_);
  EXPECT_FALSE(screen::WriteMemory(last, std::span<const uint8_t>(bytes).first(2)));
  b_.Discard();  // an emptied block holds nothing
  EXPECT_FALSE(
      screen::WriteMemory(screen::AddressOf(b_, 0), std::span<const uint8_t>(bytes).first(1)));
}

}  // namespace
