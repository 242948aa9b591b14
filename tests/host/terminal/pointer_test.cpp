// Mouse reports in terminal cells as the mouse driver's relative motion and button changes.
#include <gtest/gtest.h>

#include <vector>

#include "host/terminal/pointer.hpp"

namespace host::terminal {
namespace {

using screen::InputEvent;

struct Step {
  MouseReport report;
  std::vector<InputEvent> expected;
};

void ExpectEvents(const std::vector<InputEvent>& got, const std::vector<InputEvent>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, expected[i].kind) << i;
    EXPECT_DOUBLE_EQ(got[i].dx, expected[i].dx) << i;
    EXPECT_DOUBLE_EQ(got[i].dy, expected[i].dy) << i;
    EXPECT_EQ(got[i].button, expected[i].button) << i;
    EXPECT_EQ(got[i].down, expected[i].down) << i;
  }
}

TEST(TerminalPointer, ReportsBecomeMotionAndButtons) {
  const PointerScale scale{640.0 / 133, 480.0 / 50};
  const std::vector<Step> steps = {
      {{35, 40, 20, false}, {}},  // the first report only sets the reference point
      {{35, 42, 19, false}, {InputEvent::Move(2 * 640.0 / 133, -480.0 / 50)}},
      {{35, 42, 19, false}, {}},  // same cell: no motion
      {{0, 42, 19, false}, {InputEvent::Press(0, true)}},
      {{32, 43, 19, false}, {InputEvent::Move(640.0 / 133, 0)}},  // dragging moves, no new press
      {{0, 43, 19, true}, {InputEvent::Press(0, false)}},
      {{2, 43, 19, false}, {InputEvent::Press(1, true)}},  // right
      {{2, 43, 19, true}, {InputEvent::Press(1, false)}},
      {{1, 40, 19, false},
       {InputEvent::Move(-3 * 640.0 / 133, 0), InputEvent::Press(2, true)}},  // middle
      {{1, 40, 19, true}, {InputEvent::Press(2, false)}},
      {{64, 40, 19, false}, {}},  // the wheel is no button
      {{65, 40, 19, false}, {}},
      {{0, 40, 19, true}, {}},  // a release of a button that is not down changes nothing
  };
  PointerTracker tracker;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::vector<InputEvent> got;
    tracker.Report(steps[i].report, scale, got);
    SCOPED_TRACE(i);
    ExpectEvents(got, steps[i].expected);
  }
}

TEST(TerminalPointer, OlderFormReleaseLetsGoOfHeldButtons) {
  PointerTracker tracker;
  std::vector<InputEvent> got;
  tracker.Report({0, 5, 5, false}, {}, got);
  tracker.Report({2, 5, 5, false}, {}, got);
  got.clear();
  tracker.Report({3, 5, 5, false}, {}, got);
  ExpectEvents(got, {InputEvent::Press(0, false), InputEvent::Press(1, false)});
}

}  // namespace
}  // namespace host::terminal
