// The settings of the machine and the frontend, one table of them for halvo and halvo-capture:
// the options, the HALVO_ variables that are their defaults, one reader and its checks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/cli/options.hpp"
#include "host/kit/cli/quote.hpp"  // Quoted, with which every refusal shows its value
#include "screen/machine.hpp"

namespace host {

enum class Frontend : uint8_t { Automatic, Window, Terminal };

struct Settings {
  screen::MachineConfig machine;
  Frontend frontend = Frontend::Automatic;
  WindowOptions window;
  TerminalGraphics terminalGraphics = TerminalGraphics::Automatic;
  TerminalCells terminalCells = TerminalCells::Halves;
  std::string tracePath;  // empty: no trace
  bool help = false, version = false;
};

// The two programs that read the table.
enum class Program : uint8_t { Halvo, Capture };

// The pace each program runs at unless told otherwise: halvo shows the period's pace, while
// halvo-capture's pictures and GIFs show the finished picture and its animation.
constexpr screen::Pace DefaultPace(Program program) {
  return program == Program::Halvo ? screen::Pace::Automatic : screen::Pace::Instant;
}

// One command-line option, as the reader, --help and the shell completion see it.
struct OptionInfo {
  std::string_view name;      // as typed: "--adapter"
  std::string_view argument;  // its value in --help ("NAME"); empty: the option takes none
  std::string_view meaning;   // what the value is, for "needs a value (...)"
  bool file = false;          // the value is a file name
};

// The settings of the shared table.
// clang-format off
enum class Setting : uint8_t {
  Adapter, TextRows, Memory, NoMouse, Trace, Frontend, Fullscreen, Scaling, Help, Version,
  TerminalGraphics, TerminalCells, Geometry, Root, WindowId, Pace
};
// clang-format on

struct SettingOption {
  Setting setting;
  OptionInfo option;
  std::string_view variable;  // the HALVO_ variable that is its default in halvo; empty: none
  std::string_view help;      // the --help text; the valid values follow it where it ends in ':'
  bool capture;               // halvo-capture takes it too (halvo takes every one)
};

// The --memory help names the default as a number.
static_assert(screen::kDefaultMemory == 393216,
              "the --memory help text names 393216 as the default");

// clang-format off
inline constexpr std::array<SettingOption, 16> kSettingOptions{{
    {Setting::Adapter, {"--adapter", "NAME", "an adapter name"}, "HALVO_ADAPTER",
     "the emulated display adapter:", true},
    {Setting::TextRows, {"--text-rows", "N", "a number of rows"}, "HALVO_TEXT_ROWS",
     "rows of the start-up text screen:", true},
    {Setting::Memory, {"--memory", "BYTES", "a number of bytes"}, "HALVO_MEMORY",
     "bytes of array storage, a positive whole number (default 393216)", true},
    {Setting::NoMouse, {"--no-mouse", "", ""}, "HALVO_MOUSE",
     "no mouse driver answers (default: one does)", true},
    {Setting::Pace, {"--pace", "NAME", "a pace name"}, "HALVO_PACE",
     "how long the program's work takes, as on the PC the name stands for (auto: the one each "
     "adapter came with, xt for mda, hercules and cga, at for ega, ega64 and egamono, 386 for "
     "mcga and vga; instant: no time at all; xt: an 8088 at 4.77 MHz with an 8087; at: an 80286 "
     "at 12 MHz with an 80287; 386: a 386DX at 33 MHz with a 387, VGA on the ISA bus; 486: a "
     "486DX2 at 66 MHz, VGA on a local bus):",
     true},
    {Setting::Trace, {"--trace", "FILE", "a file name", true}, "HALVO_TRACE",
     "write the run's trace to FILE as JSON Lines, whole after the run (default: none)", true},
    {Setting::Frontend, {"--frontend", "NAME", "a frontend name"}, "HALVO_FRONTEND",
     "where to show the picture (default: a window when a display is reachable, else the "
     "terminal):",
     false},
    {Setting::Fullscreen, {"--fullscreen", "", ""}, "",
     "start the window in full screen (default: not; Alt+Enter toggles it)", false},
    {Setting::Scaling, {"--scaling", "NAME", "a scaling name"}, "HALVO_SCALING",
     "how the window scales the picture (sharp: the largest 4:3 picture with pixels of even "
     "size; integer: whole multiples only, with black bars round them):",
     false},
    {Setting::Help, {"--help", "", ""}, "", "show this text", true},
    {Setting::Version, {"--version", "", ""}, "", "show the version", true},
    {Setting::TerminalGraphics, {"--terminal-graphics", "NAME", "a terminal graphics name"},
     "HALVO_TERMINAL_GRAPHICS",
     "how the terminal draws the picture (auto: sixel or kitty images where the terminal "
     "answers for them, else cells; cells: half blocks):",
     false},
    {Setting::TerminalCells, {"--terminal-cells", "NAME", "a terminal cells name"},
     "HALVO_TERMINAL_CELLS",
     "what a cell holds when the terminal draws in cells (halves: two pixels, one above the "
     "other; quadrants: 2x2 and sextants: 2x3, where the terminal's font has those block "
     "characters):",
     false},
    {Setting::Geometry, {"--geometry", "WxH+X+Y", "a window size and place"}, "HALVO_GEOMETRY",
     "the window's first size and place, as X11 writes them (640x480, or 640x480+10+10; -X "
     "and -Y count from the right and bottom; default: a size that suits the screen, centred)",
     false},
    {Setting::Root, {"--root", "", ""}, "",
     "draw on the root window, or in XSCREENSAVER_WINDOW's when that is set, as a screensaver "
     "does (no input is taken; SIGTERM or the window's end stops it)",
     false},
    {Setting::WindowId, {"--window-id", "ID", "an X window ID"}, "XSCREENSAVER_WINDOW",
     "draw into the existing X window ID (decimal, or hex after 0x) at its size, as a "
     "screensaver does; default: a window of its own",
     false},
}};
// clang-format on

// The shared options `program` takes, in the table's order.
std::vector<SettingOption> SettingOptionsOf(Program program);

// The words a setting's value may be (adapter names, rows, ...); empty when it is free.
std::vector<std::string> ValueWords(Setting setting);

// Each parser returns an error line naming the setting and its valid values, or nothing.
// `setting` is how the user spelled it (HALVO_ADAPTER, --adapter, ...).
std::optional<std::string> ParseAdapter(std::string_view setting, std::string_view value,
                                        screen::Adapter& adapter);
std::optional<std::string> ParseTextRows(std::string_view setting, std::string_view value,
                                         screen::Adapter adapter, int16_t& rows);
std::optional<std::string> ParseMemory(std::string_view setting, std::string_view value,
                                       int32_t& bytes);
std::optional<std::string> ParseMouse(std::string_view setting, std::string_view value,
                                      bool& mouse);
std::optional<std::string> ParsePace(std::string_view setting, std::string_view value,
                                     screen::Pace& pace);
std::optional<std::string> ParseFrontend(std::string_view setting, std::string_view value,
                                         Frontend& frontend);
std::optional<std::string> ParseScaling(std::string_view setting, std::string_view value,
                                        Scaling& scaling);
std::optional<std::string> ParseTerminalGraphics(std::string_view setting, std::string_view value,
                                                 TerminalGraphics& graphics);
std::optional<std::string> ParseTerminalCells(std::string_view setting, std::string_view value,
                                              TerminalCells& cells);
std::optional<std::string> ParseGeometry(std::string_view setting, std::string_view value,
                                         Geometry& geometry);
std::optional<std::string> ParseWindowId(std::string_view setting, std::string_view value,
                                         uint64_t& window);

// Looks up an environment variable: its value, or nullptr when it is unset.
using Environment = std::function<const char*(const char*)>;

// A program's own options beyond the shared ones, and what takes their values.
struct ExtraOptions {
  std::span<const OptionInfo> options;
  std::function<std::optional<std::string>(std::string_view option, const std::string& value)> take;
};

// Reads `args` (without the program name) for `program`: the shared options into `settings`,
// the program's own through `extra`; then, for halvo, every setting no option gave from its
// variable (an option wins over its variable; halvo-capture is set by its command line alone).
// Returns the one line that says what is wrong (without the program's name in front), or nothing;
// with --help or --version nothing else is checked.
std::optional<std::string> ReadCommandLine(Program program, const std::vector<std::string>& args,
                                           const Environment& environment,
                                           const ExtraOptions& extra, Settings& settings);

// The variables alone, as halvo reads them when it is given no option.
std::optional<std::string> ReadSettings(const Environment& environment, Settings& settings);

// The --help lines of `program`'s shared options in `settings` (in that order), wrapped to 79
// columns; halvo's name the variable of each.
std::string OptionHelp(Program program, std::span<const Setting> settings);

// The paragraph both --help texts end with: what ends the animation.
std::string_view EndingKeysHelp();

// `words` with `separator` between each two (valid values in messages, alternatives in
// completions).
std::string Joined(const std::vector<std::string>& words, std::string_view separator);

}  // namespace host
