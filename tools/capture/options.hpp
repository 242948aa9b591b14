// halvo-capture's command line and its scripts of timed input events.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless.hpp"
#include "host/kit/cli/settings.hpp"
#include "screen/machine.hpp"

namespace tools {

struct CaptureOptions {
  screen::MachineConfig machine;
  std::optional<double> startTime;  // seconds since midnight; unset: the host's time of day
  double keySeconds = 2;            // when the one key is pressed (without a script)
  std::string inputPath;            // a script of timed events instead of the one key
  std::optional<double> limit;      // emulated seconds after which the run is stopped
  std::string pngPath, gifPath, tracePath;
  int scale = 0;  // 0: no enlarged picture
  bool help = false, version = false;
};

// The text --help prints.
std::string CaptureUsage();

// halvo-capture's own options, beside the shared ones of host/kit/cli/settings.hpp.
std::span<const host::OptionInfo> CaptureOwnOptions();

// Reads the arguments (without the program name) into `options`; returns the one line that
// says what is wrong, without the "halvo-capture: " prefix.
std::optional<std::string> ParseCaptureArguments(const std::vector<std::string>& args,
                                                 CaptureOptions& options);

// Reads a script of timed events, one a line ("T key CHAR", "T key ESC|SPACE|ENTER", "T move DX
// DY", "T press|release left|right|middle"; blank lines and # comments skipped; T at most one
// emulated week). `name` is how the file is called in the message about the first malformed
// line.
std::optional<std::string> ParseEventScript(std::string_view text, std::string_view name,
                                            std::vector<host::ScriptedEvent>& events);

// How long a fifo or pipe given as the script may stay silent before the capture gives up on it.
inline constexpr std::chrono::milliseconds kScriptSilence{10000};

// Reads the script file at `path` (at most 1 MiB) with ParseEventScript; the error line says
// what is wrong with the file or its first malformed line. A fifo or pipe is read as its writer
// writes, for as long as it stays silent no more than `silence` at a time; `waiting`, when
// given, is called once with a line to show when nothing has come at first.
std::optional<std::string> ReadEventScript(
    const std::string& path, std::vector<host::ScriptedEvent>& events,
    std::chrono::milliseconds silence = kScriptSilence,
    const std::function<void(const std::string&)>& waiting = {});

// The enlarged picture's file: "-xN" before the extension ("shot.png" -> "shot-x3.png").
std::string ScaledPath(const std::string& path, int scale);

}  // namespace tools
