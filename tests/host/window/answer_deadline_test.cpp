// The deadlines on the X server's answers, on a socket pair standing in for the connection: a
// call left waiting past its deadline gets the connection's reading side cut (a read then ends at
// once, as on a closed connection) with the reason; calls that end in time, and a stop request
// while none is under way, cut nothing.
#include "host/window/answer_deadline.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using host::window::AnswerDeadline;
using host::window::Cut;
using host::window::ServerCall;
using namespace std::chrono_literals;

constexpr auto kSilent = 300ms;
constexpr auto kAfterStop = 100ms;
// How long a cut may take to come before the test calls it missing: a hang bound, not a target.
constexpr auto kHangBound = 5s;

struct DeadlineCase {
  const char* name;
  bool callUnderWay;  // a call is left waiting
  bool stop;          // a stop is requested
  Cut expected;
};

class AnswerDeadlineTest : public testing::TestWithParam<DeadlineCase> {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (int end : ends_) close(end);
  }
  // Whether reading the connection ends at once (it was cut) rather than waiting.
  bool ReadingEnds() const {
    pollfd readable{ends_[0], POLLIN, 0};
    if (poll(&readable, 1, 0) != 1) return false;
    char byte = 0;
    return read(ends_[0], &byte, 1) == 0;
  }
  int ends_[2] = {-1, -1};
};

TEST_P(AnswerDeadlineTest, CutsOnlyACallLeftWaiting) {
  const DeadlineCase& c = GetParam();
  AnswerDeadline deadline(ends_[0], kSilent, kAfterStop);
  // Calls that end in time never count, however many.
  for (int i = 0; i < 20; ++i) {
    const ServerCall call(deadline);
    std::this_thread::sleep_for(5ms);
  }
  if (c.stop) AnswerDeadline::StopRequested();
  const auto start = std::chrono::steady_clock::now();
  if (c.callUnderWay) {
    const ServerCall call(deadline);
    const ServerCall nested(deadline);  // the outermost call counts
    while (deadline.cut() == Cut::None && std::chrono::steady_clock::now() - start < kHangBound)
      std::this_thread::sleep_for(10ms);
  } else {
    std::this_thread::sleep_for(2 * kSilent);
  }
  EXPECT_EQ(deadline.cut(), c.expected);
  EXPECT_EQ(ReadingEnds(), c.expected != Cut::None);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AnswerDeadlineTest,
    testing::Values(DeadlineCase{"a call left waiting", true, false, Cut::Silent},
                    DeadlineCase{"a call waiting through a stop request", true, true, Cut::Stop},
                    DeadlineCase{"a stop request with no call under way", false, true, Cut::None},
                    DeadlineCase{"nothing waiting", false, false, Cut::None}),
    [](const testing::TestParamInfo<DeadlineCase>& param) {
      std::string name = param.param.name;
      for (char& letter : name)
        if (letter == ' ') letter = '_';
      return name;
    });

// Off X there is no connection and nothing is watched.
TEST(AnswerDeadline, WatchesNothingWithoutAConnection) {
  AnswerDeadline deadline(-1, 10ms, 10ms);
  const ServerCall call(deadline);
  AnswerDeadline::StopRequested();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(deadline.cut(), Cut::None);
}

}  // namespace
