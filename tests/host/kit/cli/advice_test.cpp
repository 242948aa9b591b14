// The no-display message names the end of the run that is no terminal, and advises what helps.
#include "host/kit/cli/advice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NowhereCase {
  host::TerminalEnds ends;
  std::string message;
};

class NowhereToShow : public ::testing::TestWithParam<NowhereCase> {};

TEST_P(NowhereToShow, NamesTheEndThatIsNoTerminal) {
  EXPECT_EQ(host::NowhereToShow("DISPLAY is not set", GetParam().ends), GetParam().message);
}

constexpr std::string_view kOpening = "no display to show the picture on (DISPLAY is not set), ";
constexpr std::string_view kCapture = ", or render the run to files with halvo-capture --png FILE.";

INSTANTIATE_TEST_SUITE_P(
    Table, NowhereToShow,
    ::testing::Values(
        // halvo | cat typed in a terminal: the pipe is the cause, not a missing terminal.
        NowhereCase{{true, false, "", ""},
                    std::string(kOpening) +
                        "and standard output is not a terminal.\nSet DISPLAY to an X display, run "
                        "halvo in the terminal without piping or redirecting its output" +
                        std::string(kCapture)},
        NowhereCase{{false, true, "", ""},
                    std::string(kOpening) +
                        "and standard input is not a terminal.\nSet DISPLAY to an X display, run "
                        "halvo in the terminal without redirecting its input" +
                        std::string(kCapture)},
        // What the end is, where it is known, is named: halvo </dev/null typed in a terminal.
        NowhereCase{{false, true, "/dev/null", ""},
                    std::string(kOpening) +
                        "and standard input is /dev/null.\nSet DISPLAY to an X display, run "
                        "halvo in the terminal without redirecting its input" +
                        std::string(kCapture)},
        NowhereCase{{false, false, "a file", "a pipe"},
                    std::string(kOpening) +
                        "and neither standard input nor standard output is a terminal (standard "
                        "input is a file, standard output a pipe).\nSet DISPLAY to an X display, "
                        "run halvo in a terminal" +
                        std::string(kCapture)},
        // A service or a cron job has no terminal at all.
        NowhereCase{{false, false, "", ""},
                    std::string(kOpening) +
                        "and neither standard input nor standard output is a terminal.\nSet "
                        "DISPLAY to an X display, run halvo in a terminal" +
                        std::string(kCapture)}));

}  // namespace
