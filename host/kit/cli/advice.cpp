// The messages made of a reason and its advice.
#include "host/kit/cli/advice.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace host {

namespace {

std::string WithAdvice(std::string_view opening, std::string_view reason, std::string_view closing,
                       std::string_view advice) {
  std::string message(opening);
  message.append(reason).append(closing).append(".\n").append(advice).append(".");
  return message;
}

// What the descriptor `fd` is, when it is no terminal: "/dev/null", "a file", "a pipe", ...
std::string WhatIs(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return "closed";
  switch (status.st_mode & S_IFMT) {
    case S_IFREG: return "a file";
    case S_IFIFO: return "a pipe";
    case S_IFSOCK: return "a socket";
    case S_IFDIR: return "a folder";
    case S_IFCHR:
      // The memory devices: /dev/null, /dev/zero, /dev/full, ...
      if (major(status.st_rdev) == 1 && minor(status.st_rdev) == 3) return "/dev/null";
      return "a device that is no terminal";
    default: return "no terminal";
  }
}

}  // namespace

// What the ends that are no terminal are, as a message says it ("standard input is /dev/null",
// "standard input is a pipe and standard output a file").
static std::string WhatTheEndsAre(const TerminalEnds& ends) {
  if (!ends.input && !ends.output)
    return "standard input is " + ends.inputIs + " and standard output " + ends.outputIs;
  return ends.input ? "standard output is " + ends.outputIs : "standard input is " + ends.inputIs;
}

std::string NoTerminal(const TerminalEnds& ends) {
  std::string message = "the terminal frontend needs a terminal on standard input and output, but ";
  message.append(WhatTheEndsAre(ends));
  const bool oneIsTerminal = ends.input != ends.output;
  message += oneIsTerminal ? "; run halvo without redirecting it" : "; run halvo in a terminal";
  return message + ", or ask for --frontend window";
}

std::string CannotOpenWindow(std::string_view reason) {
  return WithAdvice("cannot open a window: ", reason, "", kNoWindowAdvice);
}

std::string DrewInTerminal(std::string_view reason) {
  return "the picture was drawn in the terminal because no window could open: " +
         std::string(reason) +
         "; set DISPLAY to a reachable display, or use --frontend terminal to skip it";
}

TerminalEnds TerminalEndsOf(int input, int output) {
  TerminalEnds ends{isatty(input) != 0, isatty(output) != 0, {}, {}};
  if (!ends.input) ends.inputIs = WhatIs(input);
  if (!ends.output) ends.outputIs = WhatIs(output);
  return ends;
}

std::string NowhereToShow(std::string_view reason, const TerminalEnds& ends) {
  // A run started from a terminal with one end piped or redirected has a terminal: telling it to
  // run in one would not help; the pipe is what stands in the way.
  const auto is = [](const std::string& what) { return what.empty() ? "not a terminal" : what; };
  std::string noTerminal = "), and ";
  if (!ends.input && !ends.output) {
    noTerminal += "neither standard input nor standard output is a terminal";
    if (!ends.inputIs.empty() && !ends.outputIs.empty())
      noTerminal.append(" (standard input is ")
          .append(ends.inputIs)
          .append(", standard output ")
          .append(ends.outputIs)
          .append(")");
  } else if (!ends.output) {
    noTerminal.append("standard output is ").append(is(ends.outputIs));
  } else {
    noTerminal.append("standard input is ").append(is(ends.inputIs));
  }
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
