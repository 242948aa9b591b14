// What halvo tells a user who cannot see the picture, each piece written once: the frontends and
// the executable's choice of frontend say the same thing the same way.
#pragma once

#include <string>
#include <string_view>

namespace host {

// A window was asked for, or chosen, and cannot open.
inline constexpr std::string_view kNoWindowAdvice =
    "Set DISPLAY to a reachable X display, or use --frontend terminal";
// The X server went away under a run in the window (the run ends with status 1).
inline constexpr std::string_view kDisplayClosedMessage =
    "the display closed: its X server went away during the run, which ended there; run halvo "
    "again on a display that stays, or use --frontend terminal";
// The X server stopped answering under a run in the window (the run ends with status 1).
inline constexpr std::string_view kDisplayStoppedAnsweringMessage =
    "the display stopped answering: its X server left the window waiting for 4 seconds (it "
    "hangs, or was stopped), and the run ended there; run halvo again once the display answers, "
    "or use --frontend terminal";

// "cannot open a window: `reason`." and the advice on the next line, without a final line end.
std::string CannotOpenWindow(std::string_view reason);
// The one line said after a run that the automatic choice put in the terminal because the
// display named could not be used: which display, and why (`reason`), without a line end.
std::string DrewInTerminal(std::string_view reason);
// Which ends of the run are a terminal: the terminal frontend needs both. Where an end is none,
// what it is instead ("/dev/null", "a pipe"), or empty where that is not known.
struct TerminalEnds {
  bool input = false, output = false;
  std::string inputIs, outputIs;
};

// The ends standard input `input` and standard output `output` are.
TerminalEnds TerminalEndsOf(int input, int output);
// The terminal frontend's refusal when an end is no terminal: what that end is, and what to do,
// which depends on whether the other end still is a terminal.
std::string NoTerminal(const TerminalEnds& ends);

// "no display to show the picture on (`reason`), and ..." naming the end that is no terminal,
// with the advice that fits it on the next line: a piped or redirected run (halvo | cat) is told
// to run without the pipe, a run with no terminal at all to run in one.
std::string NowhereToShow(std::string_view reason, const TerminalEnds& ends);

}  // namespace host
