// The shared settings table: every option and variable of halvo and halvo-capture taken, options
// over variables, each refusal with its one line, and the --help and documents that list them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/kit/cli/settings.hpp"
#include "tools/capture/options.hpp"

namespace {

using host::Program;
using Environment = std::map<std::string, std::string>;

// Runs one command line as a program would, but with a map standing in for the process's
// environment, so a case neither sees nor changes the real one. The tests read an empty result as
// "taken" and otherwise compare the text it holds with the expected refusal.
std::optional<std::string> Read(Program program, const std::vector<std::string>& args,
                                const Environment& environment, host::Settings& settings) {
  // A name that is absent gives null, while one set to nothing gives an empty string. The two must
  // stay apart: with HALVO_ADAPTER unset the default adapter is used, but HALVO_ADAPTER="" is
  // refused as an unknown adapter. The pointer goes into the map's own string, so it holds as long
  // as the case's environment does.
  const host::Environment lookup = [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  // halvo-capture's own options are taken as they come, so that the table walks past them.
  const host::ExtraOptions extra{
      program == Program::Capture ? tools::CaptureOwnOptions()
                                  : std::span<const host::OptionInfo>{},
      [](std::string_view, const std::string&) { return std::optional<std::string>(); }};
  // The variables are handed over for halvo-capture as well, so its cases can show that it ignores
  // them rather than that there were none to read.
  return host::ReadCommandLine(program, args, lookup, extra, settings);
}

// Every setting in one line, so that a case states all of them at once.
std::string Described(const host::Settings& settings) {
  // Pace, terminal cells and the window's place and geometry are not part of this line; tests of
  // their own further down check them. A field added here changes the expected text of each good
  // case.
  std::ostringstream out;
  const screen::MachineConfig& machine = settings.machine;
  // The names are spelled out here instead of printing the enumerators, so the expected lines in
  // the table read like the values a user types.
  out << screen::Info(machine.adapter).name << " rows=" << machine.textRows
      << " memory=" << machine.memoryBytes << " mouse=" << (machine.mouse ? "on" : "off")
      << " frontend="
      << (settings.frontend == host::Frontend::Automatic ? "auto"
          : settings.frontend == host::Frontend::Window  ? "window"
                                                         : "terminal")
      << " fullscreen=" << (settings.window.fullscreen ? "yes" : "no")
      << " scaling=" << (settings.window.scaling == host::Scaling::Sharp ? "sharp" : "integer")
      << " trace=" << settings.tracePath << (settings.help ? " help" : "")
      << (settings.version ? " version" : "");
  // The trace path comes last but for the two flags, so a run with no trace ends in "trace=" and a
  // help run in "trace= help".
  return out.str();
}

// What Described gives for settings nobody touched. It ends right after "trace=" because the path
// is empty, which lets a case append " help" or " version" to it.
constexpr std::string_view kDefaults =
    "vga rows=25 memory=393216 mouse=on frontend=auto fullscreen=no scaling=sharp trace=";

// One accepted command line. The expected text states the whole outcome, so a case also fails when
// a setting it did not mention has moved from its default.
struct GoodCase {
  Program program;
  std::vector<std::string> args;
  // The variables that are set; a name left out counts as unset.
  Environment environment;
  std::string settings;
};

// Carries no state of its own; it ties the table of cases below to the one test body.
class GoodSettings : public ::testing::TestWithParam<GoodCase> {};

// Reads the case into untouched settings and compares the resulting line as a whole.
TEST_P(GoodSettings, AreTaken) {
  host::Settings settings;
  const auto error = Read(GetParam().program, GetParam().args, GetParam().environment, settings);
  // The message after the check is evaluated only when the check fails, so the empty optional of a
  // successful read is not dereferenced.
  EXPECT_FALSE(error) << *error;
  // This runs even if the read was refused, so a failure shows both the refusal and the settings
  // as they were left.
  EXPECT_EQ(Described(settings), GetParam().settings);
}

// clang-format off
const Environment kEveryVariable{
    {"HALVO_ADAPTER", "ega"},      {"HALVO_TEXT_ROWS", "43"},     {"HALVO_MEMORY", "5000"},
    {"HALVO_MOUSE", "off"},        {"HALVO_TRACE", "env.jsonl"}, {"HALVO_FRONTEND", "terminal"},
    {"HALVO_SCALING", "integer"}};

// The case that sets every variable in kEveryVariable and most options as well shows that the
// choice is made per setting: rows come out as 50 and memory as 7 from the options, yet the mouse
// is off because no option speaks of it and HALVO_MOUSE does. The halvo-capture case with the same
// variables keeps 25 rows although HALVO_TEXT_ROWS says 43.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodSettings,
    ::testing::Values(
        GoodCase{Program::Halvo, {}, {}, std::string(kDefaults)},
        GoodCase{Program::Capture, {}, {}, std::string(kDefaults)},
        GoodCase{Program::Halvo,
                 {"--adapter", "ega", "--text-rows", "43", "--memory", "5000", "--no-mouse",
                  "--trace", "run.jsonl", "--frontend", "terminal", "--fullscreen", "--scaling",
                  "integer"},
                 {},
                 "ega rows=43 memory=5000 mouse=off frontend=terminal fullscreen=yes "
                 "scaling=integer trace=run.jsonl"},
        GoodCase{Program::Halvo, {}, kEveryVariable,
                 "ega rows=43 memory=5000 mouse=off frontend=terminal fullscreen=no "
                 "scaling=integer trace=env.jsonl"},
        // An option wins over its variable, one setting at a time; a variable an option
        // overrides is not even checked.
        GoodCase{Program::Halvo,
                 {"--adapter=vga", "--text-rows=50", "--memory=7", "--trace=opt.jsonl",
                  "--frontend=window", "--scaling=sharp"},
                 kEveryVariable,
                 "vga rows=50 memory=7 mouse=off frontend=window fullscreen=no scaling=sharp "
                 "trace=opt.jsonl"},
        GoodCase{Program::Halvo, {"--adapter", "cga"}, {{"HALVO_ADAPTER", "svga"}},
                 "cga rows=25 memory=393216 mouse=on frontend=auto fullscreen=no scaling=sharp "
                 "trace="},
        GoodCase{Program::Halvo, {"--no-mouse"}, {{"HALVO_MOUSE", "maybe"}},
                 "vga rows=25 memory=393216 mouse=off frontend=auto fullscreen=no scaling=sharp "
                 "trace="},
        // Rows are checked on the adapter finally chosen, wherever either came from.
        GoodCase{Program::Halvo, {"--text-rows", "43"}, {{"HALVO_ADAPTER", "ega64"}},
                 "ega64 rows=43 memory=393216 mouse=on frontend=auto fullscreen=no "
                 "scaling=sharp trace="},
        GoodCase{Program::Capture, {"--text-rows", "43", "--adapter", "egamono"}, {},
                 "egamono rows=43 memory=393216 mouse=on frontend=auto fullscreen=no "
                 "scaling=sharp trace="},
        // Names are read in any case.
        GoodCase{Program::Capture, {"--adapter=EGA", "--text-rows", "43"}, {},
                 "ega rows=43 memory=393216 mouse=on frontend=auto fullscreen=no "
                 "scaling=sharp trace="},
        GoodCase{Program::Halvo, {"--frontend", "Terminal"},
                 {{"HALVO_ADAPTER", "Hercules"}, {"HALVO_SCALING", "INTEGER"}},
                 "hercules rows=25 memory=393216 mouse=on frontend=terminal fullscreen=no "
                 "scaling=integer trace="},
        // halvo-capture takes the machine's options and --trace, but reads no variable.
        GoodCase{Program::Capture,
                 {"--adapter", "mcga", "--memory", "4000", "--no-mouse", "--trace", "c.jsonl",
                  "--png", "a.png", "--start-time", "0"},
                 kEveryVariable,
                 "mcga rows=25 memory=4000 mouse=off frontend=auto fullscreen=no scaling=sharp "
                 "trace=c.jsonl"},
        // With --help or --version nothing else is checked.
        GoodCase{Program::Halvo, {"-h"}, {{"HALVO_ADAPTER", "svga"}},
                 std::string(kDefaults) + " help"},
        GoodCase{Program::Halvo, {"--version", "--text-rows", "12"}, {},
                 std::string(kDefaults) + " version"},
        GoodCase{Program::Capture, {"--help"}, {}, std::string(kDefaults) + " help"}));
// clang-format on

// The pace: halvo shows the period's by default, halvo-capture the instant one, each changed by
// --pace (and halvo's by HALVO_PACE, which the option wins over).
TEST(PaceSetting, HasEachProgramsDefaultAndTakesTheOptionOverItsVariable) {
  // Pace has a table of its own because its default differs between the programs, and because the
  // line from Described does not show it.
  struct Case {
    Program program;
    std::vector<std::string> args;
    Environment environment;
    screen::Pace pace;
  };
  // The "bogus" variable beside --pace=486 must not be refused, since an overridden variable goes
  // unchecked. The last two cases give halvo-capture HALVO_PACE=xt: with an option it takes the
  // option's 386, without one it stays at Instant.
  for (const Case& test :
       {Case{Program::Halvo, {}, {}, screen::Pace::Automatic},
        Case{Program::Capture, {}, {}, screen::Pace::Instant},
        Case{Program::Halvo, {"--pace", "at"}, {}, screen::Pace::At},
        Case{Program::Halvo, {}, {{"HALVO_PACE", "XT"}}, screen::Pace::Xt},
        Case{Program::Halvo, {"--pace=486"}, {{"HALVO_PACE", "bogus"}}, screen::Pace::Pc486},
        Case{Program::Capture, {"--pace", "386"}, {{"HALVO_PACE", "xt"}}, screen::Pace::Pc386},
        Case{Program::Capture, {}, {{"HALVO_PACE", "xt"}}, screen::Pace::Instant}}) {
    // New settings for each case, so that a pace left over from the case before cannot pass for
    // this one's result.
    host::Settings settings;
    const auto error = Read(test.program, test.args, test.environment, settings);
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(settings.machine.pace, test.pace);
  }
  host::Settings settings;
  // '286' is one changed character away from both 386 and 486, so the refusal offers the two of
  // them. An optional compared with plain text is unequal when empty, so this also fails if the
  // value is accepted.
  EXPECT_EQ(Read(Program::Halvo, {}, {{"HALVO_PACE", "286"}}, settings),
            "HALVO_PACE: unknown pace '286'; did you mean 386 or 486? valid values are auto, "
            "instant, xt, at, 386, 486");
  // Nothing in the list is near 'speedy', so the refusal goes straight to the valid values with no
  // guess.
  EXPECT_EQ(Read(Program::Capture, {"--pace", "speedy"}, {}, settings),
            "--pace: unknown pace 'speedy'; valid values are auto, instant, xt, at, 386, 486");
  // Help for this one setting alone, so the default found below cannot belong to another option.
  constexpr host::Setting kPace[] = {host::Setting::Pace};
  std::string halvoHelp = host::OptionHelp(Program::Halvo, kPace);
  std::string captureHelp = host::OptionHelp(Program::Capture, kPace);
  // Help text is wrapped, so a phrase looked for may be split over two lines. Line ends become
  // spaces here, and the next step shrinks the runs of spaces that wrapping and indentation leave
  // behind.
  for (std::string* help : {&halvoHelp, &captureHelp})
    std::replace(help->begin(), help->end(), '\n', ' ');
  // Keeps a space only if the character kept before it is not one, so "auto,", a line end and ten
  // spaces of indent, then "instant" become "auto, instant". A space at the very start is kept.
  const auto flowing = [](const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
  };
  // The same table entry must mark a different word as the default in each program's help, which
  // is why the two searches differ in where "(default)" stands.
  EXPECT_NE(flowing(halvoHelp).find("auto (default), instant,"), std::string::npos) << halvoHelp;
  EXPECT_NE(flowing(captureHelp).find("auto, instant (default),"), std::string::npos)
      << captureHelp;
}

// One refused command line with the exact message for it. The text is part of what is tested, so
// rewording a refusal means changing its cases here.
struct BadCase {
  Program program;
  std::vector<std::string> args;
  Environment environment;
  // The message starts with whichever name the value came in by: "--adapter:" for the option,
  // "HALVO_ADAPTER:" for the variable.
  std::string error;
};

class BadSettings : public ::testing::TestWithParam<BadCase> {};

// Besides single bad values, the table pins down when checks happen. "--text-rows 50 --adapter
// ega64" is refused although 50 would suit the default vga and the adapter comes later, so rows
// must be judged after the whole line has been read.
TEST_P(BadSettings, AreRefusedWithTheOneLineThatSaysWhy) {
  host::Settings settings;
  const auto error = Read(GetParam().program, GetParam().args, GetParam().environment, settings);
  // Stops the case here if the command line was accepted, because the next line dereferences the
  // message.
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, GetParam().error);
}

// The order counts, since messages are compared whole, and near misses are listed in this order
// too: 'ga' is one letter short of three names and gives "vga, ega or cga". An adapter added to
// the program has to be added here at its place.
constexpr std::string_view kAdapters = "vga, mcga, ega, ega64, cga, egamono, hercules, mda";
// The common tail of the memory refusals, starting with the space after the quoted value. It
// serves zero, a fraction and a number past the limit alike: '0', '12.5' and '99999999999' get the
// same advice. The limit, 2147483647, is the largest signed 32-bit number.
constexpr std::string_view kNotMemory =
    " is not a memory size; give a positive whole number of bytes up to 2147483647 (the default "
    "is 393216)";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BadSettings,
    ::testing::Values(
        BadCase{Program::Halvo, {"--adapter", "svga"}, {},
                "--adapter: unknown adapter 'svga'; did you mean vga? valid values are " +
                    std::string(kAdapters)},
        BadCase{Program::Halvo, {"--adapter", ""}, {},
                "--adapter: unknown adapter ''; valid values are " + std::string(kAdapters)},
        BadCase{Program::Halvo, {}, {{"HALVO_ADAPTER", ""}},
                "HALVO_ADAPTER: unknown adapter ''; valid values are " + std::string(kAdapters)},
        BadCase{Program::Halvo, {}, {{"HALVO_ADAPTER", "vga\x1b[2J\nnext"}},
                "HALVO_ADAPTER: unknown adapter 'vga\\x1b[2J\\x0anext'; valid values are " +
                    std::string(kAdapters)},
        // A near miss, in any case, is named; the nearest names only, every one as near.
        BadCase{Program::Capture, {"--adapter=EGA6"}, {},
                "--adapter: unknown adapter 'EGA6'; did you mean ega or ega64? valid values are " +
                    std::string(kAdapters)},
        BadCase{Program::Halvo, {}, {{"HALVO_ADAPTER", "herculse"}},
                "HALVO_ADAPTER: unknown adapter 'herculse'; did you mean hercules? valid values "
                "are " + std::string(kAdapters)},
        BadCase{Program::Halvo, {"--adapter", "ga"}, {},
                "--adapter: unknown adapter 'ga'; did you mean vga, ega or cga? valid values "
                "are " + std::string(kAdapters)},
        // Two edits reach any three-letter name from a one- or two-letter value: no guess.
        BadCase{Program::Halvo, {"--adapter", "x"}, {},
                "--adapter: unknown adapter 'x'; valid values are " + std::string(kAdapters)},
        BadCase{Program::Halvo, {"--adapter", "svgaplus"}, {},
                "--adapter: unknown adapter 'svgaplus'; valid values are " +
                    std::string(kAdapters)},
        BadCase{Program::Halvo, {"--text-rows", "30"}, {},
                "--text-rows: '30' text rows cannot be shown on the vga adapter; valid values "
                "are 25, 43, 50"},
        BadCase{Program::Halvo, {"--text-rows", "50", "--adapter", "ega64"}, {},
                "--text-rows: '50' text rows cannot be shown on the ega64 adapter; valid values "
                "are 25, 43"},
        BadCase{Program::Halvo, {"--adapter", "cga"}, {{"HALVO_TEXT_ROWS", "43"}},
                "HALVO_TEXT_ROWS: '43' text rows cannot be shown on the cga adapter; valid "
                "values are 25"},
        BadCase{Program::Halvo, {"--text-rows", "25x"}, {},
                "--text-rows: '25x' is not a number; valid values on the vga adapter are 25, "
                "43, 50"},
        BadCase{Program::Capture, {"--adapter", "mda", "--text-rows", ""}, {},
                "--text-rows: '' is not a number; valid values on the mda adapter are 25"},
        BadCase{Program::Halvo, {}, {{"HALVO_TEXT_ROWS", "many"}},
                "HALVO_TEXT_ROWS: 'many' is not a number; valid values on the vga adapter are "
                "25, 43, 50"},
        BadCase{Program::Halvo, {"--memory", "0"}, {}, "--memory: '0'" + std::string(kNotMemory)},
        BadCase{Program::Halvo, {}, {{"HALVO_MEMORY", "12.5"}},
                "HALVO_MEMORY: '12.5'" + std::string(kNotMemory)},
        BadCase{Program::Capture, {"--memory", "99999999999"}, {},
                "--memory: '99999999999'" + std::string(kNotMemory)},
        BadCase{Program::Halvo, {}, {{"HALVO_MOUSE", "yes"}},
                "HALVO_MOUSE: 'yes' is not valid; use on or off"},
        BadCase{Program::Halvo, {"--trace", ""}, {},
                "--trace: '' is not a file name; give the path of a file to write the trace to"},
        BadCase{Program::Halvo, {}, {{"HALVO_TRACE", ""}},
                "HALVO_TRACE: '' is not a file name; give the path of a file to write the trace "
                "to"},
        BadCase{Program::Capture, {"--trace="}, {},
                "--trace: '' is not a file name; give the path of a file to write the trace to"},
        BadCase{Program::Halvo, {"--frontend", "x11"}, {},
                "--frontend: unknown frontend 'x11'; valid values are window, terminal"},
        BadCase{Program::Halvo, {}, {{"HALVO_FRONTEND", ""}},
                "HALVO_FRONTEND: unknown frontend ''; valid values are window, terminal"},
        BadCase{Program::Halvo, {"--scaling", "smooth"}, {},
                "--scaling: unknown scaling 'smooth'; valid values are sharp, integer"},
        BadCase{Program::Halvo, {}, {{"HALVO_SCALING", "Shrap"}},
                "HALVO_SCALING: unknown scaling 'Shrap'; did you mean sharp? valid values are "
                "sharp, integer"},
        BadCase{Program::Halvo, {"--terminal-cells", "braille"}, {},
                "--terminal-cells: unknown terminal cells 'braille'; valid values are halves, "
                "quadrants, sextants"},
        BadCase{Program::Halvo, {}, {{"HALVO_TERMINAL_CELLS", "sextant"}},
                "HALVO_TERMINAL_CELLS: unknown terminal cells 'sextant'; did you mean sextants? "
                "valid values are halves, quadrants, sextants"},
        BadCase{Program::Capture, {"--terminal-cells", "quadrants"}, {},
                "unknown option '--terminal-cells'; see halvo-capture --help"},
        BadCase{Program::Halvo, {"--frontend", "termnial"}, {},
                "--frontend: unknown frontend 'termnial'; did you mean terminal? valid values "
                "are window, terminal"},
        BadCase{Program::Halvo, {"--frontend=WINDOWS"}, {},
                "--frontend: unknown frontend 'WINDOWS'; did you mean window? valid values are "
                "window, terminal"},
        // The command line's own shape.
        BadCase{Program::Halvo, {"--adapter"}, {},
                "--adapter needs a value (an adapter name); see halvo --help"},
        BadCase{Program::Capture, {"--text-rows"}, {},
                "--text-rows needs a value (a number of rows); see halvo-capture --help"},
        BadCase{Program::Halvo, {"--fullscreen=yes"}, {},
                "--fullscreen takes no value; see halvo --help"},
        BadCase{Program::Capture, {"--no-mouse=1"}, {},
                "--no-mouse takes no value; see halvo-capture --help"},
        BadCase{Program::Halvo, {"--fast"}, {}, "unknown option '--fast'; see halvo --help"},
        BadCase{Program::Halvo, {"ega"}, {},
                "unexpected argument 'ega'; every setting is an option (e.g. --adapter ega); "
                "see halvo --help"},
        BadCase{Program::Halvo, {"--trace", "--adapter", "ega"}, {},
                "--trace needs a value (a file name), but '--adapter' looks like an option; if it "
                "is the value, write '--trace=--adapter' or '--trace ./--adapter'; see halvo --help"},
        BadCase{Program::Halvo, {"--frontend", "window", "--frontend=terminal"}, {},
                "--frontend is given twice, as 'window' and as 'terminal'; give it once"},
        // A flag twice is refused by the same rule, in both programs.
        BadCase{Program::Halvo, {"--adapter", "hercules", "--no-mouse", "--no-mouse"}, {},
                "--no-mouse is given twice; give it once"},
        BadCase{Program::Halvo, {"--fullscreen", "--adapter=ega", "--fullscreen"}, {},
                "--fullscreen is given twice; give it once"},
        BadCase{Program::Capture, {"--no-mouse", "--png", "a.png", "--no-mouse"}, {},
                "--no-mouse is given twice; give it once"},
        BadCase{Program::Halvo, {"--", "--adapter", "ega"}, {},
                "unexpected argument '--adapter'; every setting is an option (e.g. --adapter "
                "ega); see halvo --help"},
        // Each program refuses the other's own options.
        BadCase{Program::Halvo, {"--png", "a.png"}, {},
                "unknown option '--png'; see halvo --help"},
        BadCase{Program::Capture, {"--frontend", "window"}, {},
                "unknown option '--frontend'; see halvo-capture --help"},
        BadCase{Program::Capture, {"--fullscreen"}, {},
                "unknown option '--fullscreen'; see halvo-capture --help"},
        BadCase{Program::Capture, {"--scaling=integer"}, {},
                "unknown option '--scaling'; see halvo-capture --help"}));
// clang-format on

TEST(SettingsHelp, ListsEveryOptionWithItsDefaultAndHalvosVariables) {
  // Written out by hand. The loop below looks for each entry of kSettingOptions in halvo's help,
  // so a setting added to the table has to be added here as well.
  constexpr host::Setting kAll[] = {host::Setting::Adapter,
                                    host::Setting::TextRows,
                                    host::Setting::Memory,
                                    host::Setting::NoMouse,
                                    host::Setting::Trace,
                                    host::Setting::Frontend,
                                    host::Setting::Fullscreen,
                                    host::Setting::Scaling,
                                    host::Setting::Help,
                                    host::Setting::Version,
                                    host::Setting::TerminalGraphics,
                                    host::Setting::TerminalCells,
                                    host::Setting::Geometry,
                                    host::Setting::Root,
                                    host::Setting::WindowId,
                                    host::Setting::Pace};
  // Both programs are given the same list, so it is up to OptionHelp to leave out of
  // halvo-capture's help what that program does not take.
  const std::string halvo = host::OptionHelp(Program::Halvo, kAll);
  const std::string capture = host::OptionHelp(Program::Capture, kAll);
  for (const host::SettingOption& entry : host::kSettingOptions) {
    // The two spaces belong to the search: a name that merely follows a single space in another
    // option's description does not count as that option being listed.
    const std::string option = "  " + std::string(entry.option.name);
    EXPECT_NE(halvo.find(option), std::string::npos) << option;
    // Compares two truths, so it fails both when halvo-capture's help lacks an option the program
    // takes and when it lists one the program refuses.
    EXPECT_EQ(capture.find(option) != std::string::npos, entry.capture) << option;
    // Some settings can be given on the command line only and have an empty variable name. The
    // closing bracket is not searched for, so the help may say more after the name.
    if (!entry.variable.empty()) {
      EXPECT_NE(halvo.find("[" + std::string(entry.variable)), std::string::npos);
    }
  }
  EXPECT_EQ(capture.find("HALVO_"), std::string::npos) << "halvo-capture reads no variable";
  // The valid values and the defaults come from the adapter table (read across line breaks).
  std::string flowing;
  // Turns each run of white space, line ends included, into one space and drops it at the start.
  // The cast is needed because isspace is undefined for a negative char, which a byte above 0x7F
  // can be.
  for (char c : halvo)
    if (!(std::isspace(static_cast<unsigned char>(c)) &&
          (flowing.empty() || flowing.back() == ' ')))
      flowing += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  // Each phrase joins values to the option's default or to the adapters they apply to, so a help
  // text that merely contains the words somewhere does not pass.
  for (const std::string text :
       {"vga (default), mcga, ega,", "25 (default); 43 on", "vga, ega, ega64, egamono; 50 on vga",
        "(default 393216)", "sharp (default), integer", "terminal): window, terminal"})
    EXPECT_NE(flowing.find(text), std::string::npos) << text;
  // Help must fit a terminal 80 columns wide with one to spare. The lambda's vector lives until
  // the loop ends, and getline leaves out the line end, so 79 counts the text alone. The count is
  // in bytes, so a character beyond ASCII would weigh more than one.
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::istringstream in(halvo);
         for (std::string next; std::getline(in, next);) lines.push_back(next);
         return lines;
       }())
    EXPECT_LE(line.size(), 79U) << line;
}

// The terminal's cells: halves unless an option or else its variable names another kind.
TEST(TerminalCellsSetting, OptionOverVariableOverHalves) {
  // There is no program in the case because halvo-capture refuses --terminal-cells as an unknown
  // option.
  struct Case {
    std::vector<std::string> args;
    Environment environment;
    host::TerminalCells cells;
  };
  // The last case asks for the default by name while the variable says quadrants. It must give
  // halves: an option that repeats the default still counts as given and beats the variable.
  for (const Case& c : {
           Case{{}, {}, host::TerminalCells::Halves},
           Case{{"--terminal-cells", "quadrants"}, {}, host::TerminalCells::Quadrants},
           Case{{"--terminal-cells=Sextants"}, {}, host::TerminalCells::Sextants},
           Case{{}, {{"HALVO_TERMINAL_CELLS", "sextants"}}, host::TerminalCells::Sextants},
           Case{{"--terminal-cells", "halves"},
                {{"HALVO_TERMINAL_CELLS", "quadrants"}},
                host::TerminalCells::Halves},
       }) {
    host::Settings settings;
    const auto error = Read(Program::Halvo, c.args, c.environment, settings);
    EXPECT_FALSE(error) << *error;
    // Names the failing case by its last argument. The empty check comes first because back() on
    // an empty vector is undefined.
    EXPECT_EQ(settings.terminalCells, c.cells) << (c.args.empty() ? "" : c.args.back());
  }
}

// Where the window frontend draws and its first geometry, as one line each.
std::string WhereDrawn(const host::Settings& settings) {
  // Only the window part of the settings is described, in the order target, source of the target,
  // size, offset.
  const host::WindowOptions& window = settings.window;
  std::ostringstream out;
  // The window number is printed in decimal however it was given: 0x2A00007 comes out as 44040199.
  switch (window.embed.into) {
    case host::Embedding::Into::None: out << "own"; break;
    case host::Embedding::Into::Root: out << "root"; break;
    case host::Embedding::Into::Window: out << "window " << window.embed.window; break;
  }
  // The source is the option or variable together with its value as the user wrote it, so hex
  // stays hex here. An option is shown with a space even when it was given with "=", a variable
  // with "=".
  if (!window.embed.named.empty()) out << " (" << window.embed.named << ")";
  // Without a geometry nothing is added and the line ends after the target.
  if (const auto& geometry = window.geometry) {
    out << " " << geometry->width << "x" << geometry->height;
    // The sign is taken from the edge, not from the number, because an offset of zero has no sign
    // of its own: "-0-5" means flush with the right edge and 5 up from the bottom, and printing
    // the number alone would turn it into "+0". Only x is tested before y is read too, which
    // relies on the two being set together; "640x480+1" is refused.
    if (geometry->x)
      out << (geometry->fromRight ? "-" : "+") << *geometry->x << (geometry->fromBottom ? "-" : "+")
          << *geometry->y;
  }
  return out.str();
}

// The window to draw into: --window-id in decimal or hex, else XSCREENSAVER_WINDOW (as
// xscreensaver names its window, with --root or without), else --root's root window; and the
// ordinary window's geometry in X11's spelling.
TEST(WindowSettings, WhereTheWindowDraws) {
  // The expected text holds the target and where it came from, so a case tells apart two sources
  // that would lead to the same window.
  struct Case {
    std::vector<std::string> args;
    Environment environment;
    std::string drawn;
  };
  // --root beside XSCREENSAVER_WINDOW is the one place where a variable beats an option: the
  // window named by the variable is used. --window-id still wins over it. The leading "=" of
  // "=800x600-0-5" is accepted and does not show in the result.
  for (const Case& c : {
           Case{{}, {}, "own"},
           Case{{"--root"}, {}, "root (--root)"},
           Case{{"--window-id", "12345"}, {}, "window 12345 (--window-id 12345)"},
           Case{{"--window-id=0x2A00007"}, {}, "window 44040199 (--window-id 0x2A00007)"},
           Case{{},
                {{"XSCREENSAVER_WINDOW", "0x400008"}},
                "window 4194312 (XSCREENSAVER_WINDOW=0x400008)"},
           Case{{"--root"},
                {{"XSCREENSAVER_WINDOW", "0x400008"}},
                "window 4194312 (XSCREENSAVER_WINDOW=0x400008)"},
           Case{{"--window-id", "7"},
                {{"XSCREENSAVER_WINDOW", "0x400008"}},
                "window 7 (--window-id 7)"},
           Case{{"--geometry", "640x480"}, {}, "own 640x480"},
           Case{{"--geometry=1280x960+10+20"}, {}, "own 1280x960+10+20"},
           Case{{}, {{"HALVO_GEOMETRY", "=800x600-0-5"}}, "own 800x600-0-5"},
           Case{{"--geometry", "160x120+0-3"}, {}, "own 160x120+0-3"},
       }) {
    host::Settings settings;
    const auto error = Read(Program::Halvo, c.args, c.environment, settings);
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(WhereDrawn(settings), c.drawn);
  }
}

TEST(WindowSettings, BadWindowsAndGeometriesAreRefused) {
  // The ID must be a whole positive number in range. "0x" has no digits and "0x2g" has a bad one
  // after a good one. X leaves the top three bits of a 32-bit ID zero, so 0x20000000, the smallest
  // number that sets one of them, is refused.
  const std::string notId =
      " is not an X window ID; give the window's ID in decimal or in hex after 0x (as xwininfo "
      "shows it, e.g. 0x2a00007)";
  // Offsets come as a pair or not at all, so both one and three are refused. The "x" must be
  // small, unlike adapter and frontend names, which are read in any case.
  const std::string notGeometry =
      " is not a window geometry; give WIDTHxHEIGHT, optionally followed by +X+Y (e.g. 640x480 "
      "or 1280x960+0+0; -X and -Y count from the right and bottom edges)";
  struct Case {
    std::vector<std::string> args;
    Environment environment;
    std::string error;
  };
  // An XSCREENSAVER_WINDOW that is set but empty is refused, not treated as unset. Two targets
  // given as options are an error, although --root beside the variable is not. 100x100 is well
  // formed and so gets a message of its own, about the smallest size.
  for (const Case& c : {
           Case{{"--window-id", "0"}, {}, "--window-id: '0'" + notId},
           Case{{"--window-id", "0x"}, {}, "--window-id: '0x'" + notId},
           Case{{"--window-id", "0x2g"}, {}, "--window-id: '0x2g'" + notId},
           Case{{"--window-id", "-5"}, {}, "--window-id: '-5'" + notId},
           Case{{"--window-id", "0x20000000"}, {}, "--window-id: '0x20000000'" + notId},
           Case{{}, {{"XSCREENSAVER_WINDOW", ""}}, "XSCREENSAVER_WINDOW: ''" + notId},
           Case{{"--root", "--window-id", "5"},
                {},
                "--root and --window-id both say where to draw; give one of them"},
           Case{{"--geometry", "640"}, {}, "--geometry: '640'" + notGeometry},
           Case{{"--geometry", "640x"}, {}, "--geometry: '640x'" + notGeometry},
           Case{{"--geometry", "640x480+1"}, {}, "--geometry: '640x480+1'" + notGeometry},
           Case{{"--geometry", "640x480+1+2+3"}, {}, "--geometry: '640x480+1+2+3'" + notGeometry},
           Case{{"--geometry", "640X480"}, {}, "--geometry: '640X480'" + notGeometry},
           Case{{"--geometry", "99999x480"}, {}, "--geometry: '99999x480'" + notGeometry},
           Case{{}, {{"HALVO_GEOMETRY", "big"}}, "HALVO_GEOMETRY: 'big'" + notGeometry},
           Case{{"--geometry", "100x100"},
                {},
                "--geometry: '100x100' is smaller than the window can be; give at least 160x120"},
       }) {
    host::Settings settings;
    const auto error = Read(Program::Halvo, c.args, c.environment, settings);
    // Ends the whole test, not just this case, if a bad value is accepted; the expected refusal is
    // printed to show which one it was.
    ASSERT_TRUE(error) << c.error;
    EXPECT_EQ(*error, c.error);
  }
}

// The screensaver's settings file offers every adapter, scaling and pace the table knows, and
// halvo takes each choice it gives.
TEST(WindowSettings, ScreensaverSettingsOfferWhatHalvoTakes) {
  // The test runner has to set this variable to the top of the source tree. It is checked before
  // use because building a string from a null pointer is undefined.
  const char* source = std::getenv("HALVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream file(std::string(source) + "/packaging/halvo.xml");
  std::ostringstream contents;
  contents << file.rdbuf();
  const std::string xml = contents.str();
  // A file that could not be opened reads as empty text, so this is also the check that it was
  // found.
  ASSERT_FALSE(xml.empty());
  // Checks one direction: each word the table knows must have an option with that id in the file.
  // The loop after it checks the other, that what the file offers is accepted.
  for (host::Setting setting :
       {host::Setting::Adapter, host::Setting::Scaling, host::Setting::Pace})
    for (const std::string& word : host::ValueWords(setting))
      EXPECT_NE(xml.find("<option id=\"" + word + "\""), std::string::npos) << word;
  // Counts the choices tried, since the loop below would otherwise pass without testing anything
  // if the file had no arg-set.
  std::size_t choices = 0;
  for (std::size_t at = xml.find("arg-set=\""); at != std::string::npos;
       at = xml.find("arg-set=\"", at + 1)) {
    // 9 is the length of the text searched for, its opening quote included, so the value begins
    // here and runs up to the next quote.
    const std::size_t start = at + 9;
    std::istringstream words(xml.substr(start, xml.find('"', start) - start));
    // Each choice is read together with --root, so one that clashes with it, as --window-id does,
    // would be refused here. The value is split at white space, so an argument cannot contain a
    // space.
    std::vector<std::string> args{"--root"};
    for (std::string word; words >> word;) args.push_back(word);
    host::Settings settings;
    const auto error = Read(Program::Halvo, args, {}, settings);
    EXPECT_FALSE(error) << *error;
    ++choices;
  }
  EXPECT_GT(choices, 0U);
}

// Guards against a word that help or a refusal offers but the reader does not accept. Settings
// without a word list are passed over, as their inner loop has nothing to do.
TEST(SettingsHelp, ValueWordsAreWhatTheChecksTake) {
  for (const host::SettingOption& entry : host::kSettingOptions) {
    for (const std::string& word : host::ValueWords(entry.setting)) {
      host::Settings settings;
      // Each word is tried alone on otherwise default settings. That matters for the rows: 50 is
      // accepted because the default adapter is vga, and would be refused on ega64.
      const auto error = Read(Program::Halvo, {std::string(entry.option.name), word}, {}, settings);
      EXPECT_FALSE(error) << entry.option.name << " " << word;
    }
  }
  // The list covers the rows of all adapters together, not those of one. The extra parentheses
  // keep the macro from splitting the braces at their commas.
  EXPECT_EQ(host::ValueWords(host::Setting::TextRows),
            (std::vector<std::string>{"25", "43", "50"}));
  // Memory takes a range of numbers, so there are no words to list.
  EXPECT_TRUE(host::ValueWords(host::Setting::Memory).empty());
}

// The README and both manual pages name every option and variable the programs take.
TEST(SettingsDocuments, NameEveryOptionAndVariable) {
  const char* source = std::getenv("HALVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // Uses EXPECT because ASSERT returns without a value and cannot be used in a lambda that returns
  // a string. A missing file is reported here by name, and its empty text then fails the searches
  // below as well.
  const auto text = [&](const std::string& name) {
    std::ifstream file(std::string(source) + "/" + name);
    std::ostringstream contents;
    contents << file.rdbuf();
    EXPECT_FALSE(contents.str().empty()) << name;
    return contents.str();
  };
  const std::string readme = text("README.md");
  const std::string halvoPage = text("packaging/halvo.6.in");
  const std::string capturePage = text("packaging/halvo-capture.1.in");
  // Hyphens are written with a backslash in roff, so "--text-rows" is looked for as
  // "\-\-text\-rows". Variable names go through it too and come out unchanged, as they have
  // underscores instead.
  const auto roff = [](std::string_view name) {  // how a man page spells --name
    std::string spelled;
    for (char c : name) spelled += c == '-' ? std::string("\\-") : std::string(1, c);
    return spelled;
  };
  for (const host::SettingOption& entry : host::kSettingOptions) {
    // Only the opening backtick is searched for, so the README may write the option with its value
    // inside the same quotes. Variables, further down, need both backticks.
    EXPECT_NE(readme.find("`" + std::string(entry.option.name)), std::string::npos)
        << entry.option.name;
    EXPECT_NE(halvoPage.find(roff(entry.option.name)), std::string::npos) << entry.option.name;
    // Options that halvo-capture does not take are not looked for in its page; their presence
    // there would not be noticed here.
    if (entry.capture) {
      EXPECT_NE(capturePage.find(roff(entry.option.name)), std::string::npos) << entry.option.name;
    }
    if (!entry.variable.empty()) {
      EXPECT_NE(readme.find("`" + std::string(entry.variable) + "`"), std::string::npos);
      EXPECT_NE(halvoPage.find(roff(entry.variable)), std::string::npos) << entry.variable;
    }
  }
  // Options such as --png are not in the shared table, so the loop above does not reach them. They
  // are looked for in halvo-capture's page alone.
  for (const host::OptionInfo& own : tools::CaptureOwnOptions())
    EXPECT_NE(capturePage.find(roff(own.name)), std::string::npos) << own.name;
  // The rows each adapter shows, as the check takes them.
  EXPECT_NE(readme.find("25; 43 on vga, ega, ega64, egamono; 50 on vga"), std::string::npos);
}

}  // namespace
