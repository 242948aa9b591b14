// The messages made of a reason and its advice.
#include "host/kit/advice.hpp"

namespace host {

namespace {

std::string WithAdvice(std::string_view opening, std::string_view reason, std::string_view closing,
                       std::string_view advice) {
  std::string message(opening);
  message.append(reason).append(closing).append(".\n").append(advice).append(".");
  return message;
}

}  // namespace

std::string CannotOpenWindow(std::string_view reason) {
  return WithAdvice("cannot open a window: ", reason, "", kNoWindowAdvice);
}

std::string NowhereToShow(std::string_view reason, TerminalEnds ends) {
  // A run started from a terminal with one end piped or redirected has a terminal: telling it to
  // run in one would not help; the pipe is what stands in the way.
  const std::string_view noTerminal =
      !ends.input && !ends.output
          ? "), and neither standard input nor standard output is a terminal"
      : !ends.output ? "), and standard output is not a terminal"
                     : "), and standard input is not a terminal";
  const std::string_view terminalAdvice =
      !ends.input && !ends.output ? "run halvo in a terminal"
      : !ends.output ? "run halvo in the terminal without piping or redirecting its output"
                     : "run halvo in the terminal without redirecting its input";
  std::string advice = "Set DISPLAY to an X display, ";
  advice.append(terminalAdvice)
      .append(", or render the run to files with halvo-capture --png FILE");
  return WithAdvice("no display to show the picture on (", reason, noTerminal, advice);
}

}  // namespace host
