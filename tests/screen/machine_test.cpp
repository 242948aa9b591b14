// The machine core: which modes and pages each adapter accepts, the text screen's cursor and
// number formats, the keyboard, the clock's ticks and the unguarded failure's report.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/headless/headless.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "screen/memory.hpp"
#include "screen/services.hpp"
#include "support/program_support.hpp"

namespace {

using screen::Adapter;

// Drives the machine through its service functions and checks three things: the state TheMachine()
// gives, the failures raised, and what the headless host recorded. A test either powers a machine
// on against a host and calls services itself, or hands a program function to RunOnMachine and
// reads the status and report it returns. TheMachine() takes no handle, so the machine a test sees
// is the one powered on last. Time is the host's virtual time, which lets key arrivals, clock
// ticks and waits be checked to a small part of a tick.
class Machine : public ::testing::Test {
 protected:
  // A test may call this again to start over with another adapter or row count on the same host_,
  // as the tests that compare two adapters do.
  void PowerOn(Adapter adapter = Adapter::Vga, int16_t rows = 25) {
    screen::MachineConfig config;
    config.adapter = adapter;
    config.textRows = rows;
    screen::PowerOn(config, host_);
  }
  // Rows count from 1 as on the screen, while the container counts from 0. Row 0 would become a
  // huge unsigned index, which at() rejects instead of reading outside the rows.
  std::string Row(int row) const {
    return screen::TextRows().at(static_cast<std::size_t>(row - 1));
  }

  host::HeadlessHost host_{0};
};

// Compares with one failure number only, so success and a failure of another kind both give false.
bool Refused(const std::function<void()>& operation) {
  return testing_support::FailureOf(operation) == screen::kIllegalFunctionCall;
}

struct ModeCase {
  Adapter adapter;
  int16_t mode;
  int16_t page;
  bool accepted;
};

// Machine already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ModeRequests : public Machine, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeRequests, AreAcceptedOnlyWhereTheAdapterHasModeAndPage) {
  const ModeCase& c = GetParam();
  PowerOn(c.adapter);
  // The call is the same for both outcomes, and the table decides which one is right: mode 12 on
  // the VGA passes with page 0 and is refused with page 1.
  EXPECT_EQ(!Refused([&] { screen::SetScreenMode(c.mode, c.page); }), c.accepted);
  // A refused switch leaves the display as it was.
  EXPECT_EQ(screen::TheMachine().video.mode, c.accepted ? c.mode : 0);
  ASSERT_FALSE(host_.traces().empty());
  // The first trace must be the request itself, so this also relies on PowerOn recording nothing
  // before it. A refused request is traced too, with ok false.
  const screen::TraceEvent& request = host_.traces().front();
  EXPECT_EQ(request.kind, screen::TraceEvent::Kind::Mode);
  EXPECT_EQ(request.ok, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, ModeRequests,
    ::testing::Values(ModeCase{Adapter::Vga, 12, 0, true}, ModeCase{Adapter::Vga, 12, 1, false},
                      ModeCase{Adapter::Vga, 10, 0, false}, ModeCase{Adapter::Vga, 3, 0, false},
                      ModeCase{Adapter::Vga, 8, 1, true}, ModeCase{Adapter::Vga, 4, 0, false},
                      ModeCase{Adapter::Vga, 14, 0, false}, ModeCase{Adapter::Mcga, 12, 0, false},
                      ModeCase{Adapter::Mcga, 13, 0, true}, ModeCase{Adapter::Ega, 9, 1, true},
                      ModeCase{Adapter::Ega, 9, 2, false}, ModeCase{Adapter::Ega, 13, 0, false},
                      ModeCase{Adapter::Ega64, 9, 0, true}, ModeCase{Adapter::Ega64, 9, 1, false},
                      ModeCase{Adapter::Ega64, 8, 1, false}, ModeCase{Adapter::Cga, 1, 0, true},
                      ModeCase{Adapter::Cga, 7, 0, false}, ModeCase{Adapter::EgaMono, 10, 0, true},
                      ModeCase{Adapter::EgaMono, 1, 0, false},
                      ModeCase{Adapter::Hercules, 3, 0, true}, ModeCase{Adapter::Mda, 1, 0, false},
                      ModeCase{Adapter::Mda, 0, 0, true}));

// The attribute count depends on mode and adapter together: the same mode 9 has 4 attributes on
// one adapter and 16 on the other.
TEST_F(Machine, ModeNineOnA64KilobyteAdapterShowsFourAttributes) {
  PowerOn(Adapter::Ega64);
  screen::SetScreenMode(9);
  EXPECT_EQ(screen::TheMachine().video.attributes, 4);
  PowerOn(Adapter::Ega);
  screen::SetScreenMode(9);
  EXPECT_EQ(screen::TheMachine().video.attributes, 16);
}

TEST_F(Machine, MoveCursorBeyondTheLastRowFails) {
  PowerOn(Adapter::Vga, 25);
  EXPECT_TRUE(Refused([] { screen::MoveCursor(50, 1); }));
  EXPECT_TRUE(Refused([] { screen::MoveCursor(0, 1); }));
  EXPECT_TRUE(Refused([] { screen::MoveCursor(1, 81); }));
  // The last cell of an 80 by 25 screen is still a valid position. No expectation is needed,
  // because a failure would leave the test body as an exception and fail the test.
  screen::MoveCursor(25, 80);
  PowerOn(Adapter::Vga, 50);
  // The same call was refused above with 25 rows, so the limit comes from the configured row count
  // and not from a constant.
  screen::MoveCursor(50, 1);
  EXPECT_EQ(screen::TheMachine().text.cursorRow, 50);
}

TEST_F(Machine, TextSizesFollowTheAdapter) {
  PowerOn(Adapter::Ega);
  screen::SetTextSize(80, 43);
  EXPECT_EQ(screen::TheMachine().text.gridRows, 43);
  EXPECT_TRUE(Refused([] { screen::SetTextSize(80, 50); }));
  // The 60 columns cause this refusal, not the -1, which the next call passes with success.
  EXPECT_TRUE(Refused([] { screen::SetTextSize(60, -1); }));
  // With -1 for the rows only the columns change: the grid goes from 80 by 43 to 40 by 43. That
  // the rows are still 43 also shows that the two refused calls changed nothing.
  screen::SetTextSize(40, -1);
  EXPECT_EQ(screen::TheMachine().text.gridColumns, 40);
  EXPECT_EQ(screen::TheMachine().text.gridRows, 43);
  PowerOn(Adapter::Cga);
  EXPECT_TRUE(Refused([] { screen::SetTextSize(80, 43); }));
}

TEST_F(Machine, NumbersAndPicturesHaveTheirFixedLayout) {
  PowerOn();
  screen::PrintNumber(0, false);
  screen::PrintNumber(5, false);
  screen::PrintNumber(-12, false);
  screen::PrintFormatted(7, " ###");
  screen::PrintFormatted(111, " ###");
  screen::PrintFormatted(1234, " ###");
  // The pieces are " 0 ", " 5 ", "-12 ", "   7", " 111" and " %1234". A plain number has a sign
  // place in front and a blank behind. A picture pads to its three digits, and a number too wide
  // for it is printed whole after a percent sign. That makes 24 characters, and the last 3 of the
  // 27 are untouched blanks.
  EXPECT_EQ(Row(1).substr(0, 27), " 0  5 -12    7 111 %1234   ");
}

TEST_F(Machine, LineEndsMoveToTheNextRowAndScrollAtTheLast) {
  PowerOn();
  screen::PrintText("first", true);
  screen::PrintText("second");
  EXPECT_EQ(Row(1).substr(0, 6), "first ");
  EXPECT_EQ(Row(2).substr(0, 6), "second");
  screen::MoveCursor(25, 1);
  // The line end on row 25 scrolls the screen by one: "bottom" goes up to row 24, "second" from
  // row 2 to row 1, and "first" is lost. The cursor stays on row 25 and returns to column 1.
  screen::PrintText("bottom", true);
  EXPECT_EQ(Row(24).substr(0, 6), "bottom");
  EXPECT_EQ(Row(1).substr(0, 6), "second");
  EXPECT_EQ(screen::TheMachine().text.cursorRow, 25);
  EXPECT_EQ(screen::TheMachine().text.cursorColumn, 1);
}

TEST_F(Machine, TextColoursBlinkAboveFifteen) {
  PowerOn();
  screen::SetTextColour(23);
  screen::PrintText("x");
  // The cell keeps 23 as given, that is 16 + 7, and does not split it into a colour and a blink
  // flag.
  EXPECT_EQ(screen::TheMachine().text.cells[0].foreground, 23);
  EXPECT_TRUE(Refused([] { screen::SetTextColour(32); }));
}

TEST_F(Machine, ReadKeyNeverWaitsAndGivesScanCodesAsTwoCharacters) {
  PowerOn();
  EXPECT_EQ(screen::ReadKey(), "");
  EXPECT_EQ(host_.elapsed(), 0.0);  // one empty poll is not waiting
  // The length must be given, because a string built from the bare literal would end at its
  // leading zero character. Both keys are due at time 0, and the reads below must return them in
  // the order they were queued.
  host_.KeyAt(0, std::string("\0H", 2));
  host_.KeyAt(0, "a");
  EXPECT_EQ(screen::ReadKey(), std::string("\0H", 2));
  EXPECT_EQ(screen::ReadKey(), "a");
}

TEST_F(Machine, RepeatedEmptyKeyPollsWaitForTheNextTickOrKey) {
  PowerOn();
  host_.KeyAt(1.0, "k");
  std::string key;
  int polls = 0;
  while ((key = screen::ReadKey()).empty()) ++polls;
  EXPECT_EQ(key, "k");
  // Tick 18 falls at about 0.989 s and tick 19 at about 1.044 s, so an elapsed time of exactly 1.0
  // shows that the wait ends at the key and not at the tick after it.
  EXPECT_NEAR(host_.elapsed(), 1.0, 1e-9);
  EXPECT_LT(polls, 60);  // about one wait per tick, never a spin through virtual time
}

// A headless host that keeps what the machine says about waiting for a key, and when.
class KeyWaitHost : public host::HeadlessHost {
 public:
  explicit KeyWaitHost(bool watched = false) : watched_(watched) {}
  // Each call is stored, even one that repeats the last state, so a hint given twice would show up
  // as an extra entry in the tests below.
  void WaitingForKey(bool waiting) override { hints.push_back({waiting, elapsed()}); }
  // The failure report test passes true, and there the run holds its report until a key comes.
  bool Watched() const override { return watched_; }
  struct Hint {
    bool waiting;
    double at;
  };
  std::vector<Hint> hints;

 private:
  bool watched_;
};

TEST(KeyWait, IsHintedOnlyWhileTheProgramDoesNothingButPollTheKeyboard) {
  struct Case {
    const char* what;
    std::function<void()> program;
    std::vector<bool> hints;  // in order
  };
  // The programs differ in what comes between two key polls. Repeated empty polls alone start a
  // hint; a clock read between them keeps it from starting, or ends one that has started.
  const std::vector<Case> cases = {
      {"a loop on the key alone, as the out-of-memory screens wait",
       [] {
         while (screen::ReadKey().empty()) {
         }
       },
       {true, false}},
      {"the animation's rounds: the clock, then the key once",
       [] {
         for (;;) {
           const float start = screen::ClockSeconds();
           while (screen::ClockSeconds() - start < 0.05F) {
           }
           if (!screen::ReadKey().empty()) return;
         }
       },
       {}},
      {"one empty poll", [] { (void)screen::ReadKey(); }, {}},
      {"a key wait that a clock read ends",
       [] {
         // One empty poll gives no hint, as the case above shows, so the repeats start it. The
         // clock read after the loop then ends it, with no key involved.
         for (int i = 0; i < 3; ++i) (void)screen::ReadKey();
         (void)screen::ClockSeconds();
       },
       {true, false}},
  };
  for (const Case& c : cases) {
    // A new host for each case starts both the hint list and the virtual time at zero, so the key
    // at 1.0 s is still ahead for each program.
    KeyWaitHost host;
    host.KeyAt(1.0, "k");
    screen::PowerOn({}, host);
    c.program();
    std::vector<bool> hints;
    for (const KeyWaitHost::Hint& hint : host.hints) hints.push_back(hint.waiting);
    EXPECT_EQ(hints, c.hints) << c.what;
  }
  // The key loop is hinted at its start and ends when the key comes.
  KeyWaitHost host;
  host.KeyAt(1.0, "k");
  screen::PowerOn({}, host);
  while (screen::ReadKey().empty()) {
  }
  // Must stop the test here if it fails, since the next lines index both entries.
  ASSERT_EQ(host.hints.size(), 2U);
  EXPECT_EQ(host.hints[0].at, 0.0);
  EXPECT_NEAR(host.hints[1].at, 1.0, 1e-9);
}

TEST(KeyWait, IsHintedWhileAFailureReportWaitsAndEndsWithTheRun) {
  KeyWaitHost watched(true);
  watched.KeyAt(2.0, "k");
  // The failure is raised with no guard, so RunOnMachine reports it and waits. The key at 2.0 s
  // ends that wait, and the second hint carries the same time.
  const screen::RunResult result =
      screen::RunOnMachine({}, watched, [] { screen::Fail(screen::kOutOfMemory, "test"); });
  EXPECT_EQ(result.status, 255);
  ASSERT_EQ(watched.hints.size(), 2U);
  EXPECT_TRUE(watched.hints[0].waiting);
  EXPECT_FALSE(watched.hints[1].waiting);
  EXPECT_NEAR(watched.hints[1].at, 2.0, 1e-9);
  // Stopped from outside in the middle of the wait: the run's end ends the hint too.
  KeyWaitHost stopped(true);
  // No key is queued on this host, so only the stop can end the endless loop below.
  stopped.StopAfter(1.0, 130);
  screen::RunOnMachine({}, stopped, [] {
    while (screen::ReadKey().empty()) {
    }
  });
  ASSERT_EQ(stopped.hints.size(), 2U);
  EXPECT_FALSE(stopped.hints.back().waiting);
}

TEST(Clock, ReadsWholeTicksInHundredthsAndWrapsAtMidnight) {
  struct Case {
    double start;
    float reading;
  };
  // Tick n reads n * 65536 / 1193182 seconds, rounded to hundredths; a day has 1573040 ticks,
  // so the count starts again shortly before the host's midnight.
  for (const Case& c : {Case{0, 0.0F}, Case{1.0, 0.99F}, Case{3600.0, 3599.98F},
                        Case{86399.85, 86399.8F}, Case{86399.99, 0.11F}, Case{86400.2, 0.33F}}) {
    // The start time is in seconds since midnight. The count wraps at 1573040 ticks, about
    // 86399.853 s. A start of 86399.99 is 0.137 s past that, 2 whole ticks, and reads 0.11; a
    // start of 86400.2 is 0.347 s past it, 6 whole ticks, and reads 0.33.
    host::HeadlessHost host(c.start);
    screen::PowerOn({}, host);
    EXPECT_FLOAT_EQ(screen::ClockSeconds(), c.reading) << "start " << c.start;
  }
}

TEST(Clock, AThirdReadingWithinOneTickWaitsForTheNext) {
  host::HeadlessHost host(100.0);
  screen::PowerOn({}, host);
  const float first = screen::ClockSeconds();
  EXPECT_EQ(screen::ClockSeconds(), first);
  EXPECT_EQ(host.elapsed(), 0.0);
  const float third = screen::ClockSeconds();
  EXPECT_GT(third, first);
  // A tick is about 0.0549 s, so two readings rounded to hundredths lie 0.05 or 0.06 apart.
  EXPECT_LT(third - first, 0.07F);
  EXPECT_GT(host.elapsed(), 0.0);
  EXPECT_LT(host.elapsed(), 65536.0 / 1193182.0 + 1e-6);
  // The tick the wait reached is read twice more before the next wait.
  EXPECT_EQ(screen::ClockSeconds(), third);
}

TEST(Clock, AShortDelayLoopStepsOnTheFirstTickThatIsLongEnough) {
  // Whatever the hundredths give, a delay below one tick ends one or two ticks after its start,
  // never three.
  constexpr double kTick = 65536.0 / 1193182.0;
  // Steps of 0.013 s are about a quarter of a tick, so the starts fall at many places within a
  // tick and give many different roundings.
  for (double start = 40000.0; start < 40001.0; start += 0.013) {
    host::HeadlessHost host(start);
    screen::PowerOn({}, host);
    const float first = screen::ClockSeconds();
    for (;;) {
      // Near 40000 neighbouring floats are 1/256 apart, so a nominal 0.05 comes out as 12/256 =
      // 0.047 or 13/256 = 0.051. One tick may therefore be too short for the test, and a second is
      // allowed for.
      if (static_cast<double>(screen::ClockSeconds()) - first > 0.05F) break;
      if (static_cast<double>(screen::ClockSeconds()) - first < 0.0) break;
    }
    EXPECT_LE(host.elapsed(), 2 * kTick + 1e-6) << "start " << start;
  }
}

TEST(Clock, ALoopThatMixesPollsStillSeesTimePass) {
  // Reading the keyboard and the clock by turns never repeats one kind, yet a PC doing so would
  // see its clock move on: the machine lets a tick pass after kMostPollsInATick polls.
  host::HeadlessHost host(0);
  screen::PowerOn({}, host);
  const float start = screen::ClockSeconds();
  int rounds = 0;
  // The second condition stops the loop if time never moves; the expectation after the loop then
  // fails instead of the test hanging.
  while (screen::ClockSeconds() == start && rounds < 10 * screen::kMostPollsInATick) {
    EXPECT_EQ(screen::ReadKey(), "");
    ++rounds;
  }
  EXPECT_GT(screen::ClockSeconds(), start);
  EXPECT_LE(rounds, screen::kMostPollsInATick);
}

TEST(Random, TheSameSeedGivesTheSameSequenceInZeroToOne) {
  host::HeadlessHost host(0);
  screen::PowerOn({}, host);
  screen::SeedRandom(1234.5);
  std::vector<float> first;
  first.reserve(1000);
  for (int i = 0; i < 1000; ++i) first.push_back(screen::RandomFraction());
  screen::SeedRandom(1234.5);
  for (float value : first) {
    // Exact comparison is right here, since the same seed must repeat the same calculation bit for
    // bit.
    EXPECT_EQ(screen::RandomFraction(), value);
    EXPECT_GE(value, 0.0F);
    EXPECT_LT(value, 1.0F);
  }
  double sum = 0;
  for (float value : first) sum += value;
  // The mean of 1000 even draws strays by about 0.009, so 0.05 is a wide margin, and the fixed
  // seed gives the same sum on each run.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

TEST(Memory, TheBudgetRefusesWhatDoesNotFitAndEmptyRanges) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.memoryBytes = 1000;
  screen::PowerOn(config, host);
  screen::Array<int16_t> small;
  small.Dimension(399, "small");  // 800 bytes
  screen::Array<int16_t> more;
  try {
    // Dimension takes the highest index, so 100 means 101 entries of 2 bytes. 800 + 202 = 1002 is
    // just over the budget of 1000.
    more.Dimension(100, "more");
    FAIL() << "202 bytes more should not fit";
  } catch (const screen::Failure& failure) {
    EXPECT_EQ(failure.number, screen::kOutOfMemory);
    EXPECT_EQ(failure.text, "Out of memory in more");
  }
  small.Dimension(9, "small");  // re-sizing gives the old storage back first
  // 401 entries need 802 bytes, which fit beside the 20 of the shrunken array. Had its first 800
  // bytes stayed charged, this would fail.
  more.Dimension(400, "more");
  try {
    more.Dimension(-1, "more");
    FAIL() << "an index range with no entries must fail";
  } catch (const screen::Failure& failure) {
    EXPECT_EQ(failure.number, screen::kSubscriptOutOfRange);
  }
}

void FailUnguarded() {
  // Entering a graphics mode first makes the later return to mode 0 visible; a failure in text
  // mode could not show it.
  screen::SetScreenMode(12);
  screen::SetScreenMode(3);  // the VGA has no mode 3: nobody guards this
}

TEST(Unguarded, AFailureIsReportedAndEndsWith255OnTheStartDisplay) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.textRows = 50;
  const screen::RunResult result = screen::RunOnMachine(config, host, FailUnguarded);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.report, "Illegal function call in SetScreenMode");
  const screen::Machine& machine = screen::TheMachine();
  // Mode and row count are those of the configuration again, although the program failed in mode
  // 12.
  EXPECT_EQ(machine.video.mode, 0);
  EXPECT_EQ(machine.text.rows, 50);
  // The report stood on the display it occurred on; the run's last events say how it ended.
  const auto& traces = host.traces();
  ASSERT_GE(traces.size(), 2U);
  EXPECT_EQ(traces.back().kind, screen::TraceEvent::Kind::Exit);
  EXPECT_EQ(traces.back().status, 255);
  bool reported = false;
  for (const host::DisplayCopy& frame : host.frames()) {
    std::string all;
    for (const screen::TextCell& cell : frame.text)
      all.push_back(static_cast<char>(cell.character));
    // The final display no longer holds the report, so all recorded frames are searched and a hit
    // in an earlier one is kept. The cells are joined without row breaks, which lets the text be
    // found at any position.
    reported = reported || all.find("Illegal function call in SetScreenMode") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

void EndAtOnce() { screen::EndProgram(); }

TEST(Unguarded, EndProgramEndsWithStatusZero) {
  host::HeadlessHost host(0);
  EXPECT_EQ(screen::RunOnMachine({}, host, EndAtOnce).status, 0);
  EXPECT_TRUE(screen::RunOnMachine({}, host, EndAtOnce).report.empty());
}

TEST(Guard, AHandlerEitherRepeatsWithNewArgumentsOrGoesOn) {
  host::HeadlessHost host(0);
  screen::PowerOn({}, host);
  int16_t row = 50;
  int attempts = 0;
  // Both lambdas capture row by reference, so a repeat runs with the value the handler has just
  // set. Row 50 fails and becomes 43 with Repeat; 43 fails and becomes 25 with Next, which leaves
  // the guard without a third attempt.
  screen::Guarded(
      [&] {
        ++attempts;
        screen::MoveCursor(row, 1);
      },
      [&] {
        row = static_cast<int16_t>(row == 50 ? 43 : 25);
        return row == 25 ? screen::Resume::Next : screen::Resume::Repeat;
      });
  EXPECT_EQ(attempts, 2);  // 50, then 43; 25 is taken without a test
  EXPECT_EQ(row, 25);
}

}  // namespace
