// The shared settings table: every option and variable of halvo and halvo-capture taken, options
// over variables, each refusal with its one line, and the --help and documents that list them.
#include <gtest/gtest.h>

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

host::Result<> Read(Program program, const std::vector<std::string>& args,
                    const Environment& environment, host::Settings& settings) {
  const host::Environment lookup = [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  // halvo-capture's own options are taken as they come, so that the table walks past them.
  const host::ExtraOptions extra{
      program == Program::Capture ? tools::CaptureOwnOptions()
                                  : std::span<const host::OptionInfo>{},
      [](std::string_view, const std::string&) { return host::Result<>(); }};
  return host::ReadCommandLine(program, args, lookup, extra, settings);
}

// Every setting in one line, so that a case states all of them at once.
std::string Described(const host::Settings& settings) {
  std::ostringstream out;
  const screen::MachineConfig& machine = settings.machine;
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
  return out.str();
}

constexpr std::string_view kDefaults =
    "vga rows=25 memory=393216 mouse=on frontend=auto fullscreen=no scaling=sharp trace=";

struct GoodCase {
  Program program;
  std::vector<std::string> args;
  Environment environment;
  std::string settings;
};

class GoodSettings : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSettings, AreTaken) {
  host::Settings settings;
  const auto read = Read(GetParam().program, GetParam().args, GetParam().environment, settings);
  EXPECT_TRUE(read) << read.error();
  EXPECT_EQ(Described(settings), GetParam().settings);
}

// clang-format off
const Environment kEveryVariable{
    {"HALVO_ADAPTER", "ega"},      {"HALVO_TEXT_ROWS", "43"},     {"HALVO_MEMORY", "5000"},
    {"HALVO_MOUSE", "off"},        {"HALVO_TRACE", "env.jsonl"}, {"HALVO_FRONTEND", "terminal"},
    {"HALVO_SCALING", "integer"}};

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
        // A flag said twice says the same thing (a valued option given twice is refused).
        GoodCase{Program::Halvo, {"--adapter", "hercules", "--no-mouse", "--no-mouse"}, {},
                 "hercules rows=25 memory=393216 mouse=off frontend=auto fullscreen=no "
                 "scaling=sharp trace="},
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

struct BadCase {
  Program program;
  std::vector<std::string> args;
  Environment environment;
  std::string error;
};

class BadSettings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSettings, AreRefusedWithTheOneLineThatSaysWhy) {
  host::Settings settings;
  const auto read = Read(GetParam().program, GetParam().args, GetParam().environment, settings);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), GetParam().error);
}

constexpr std::string_view kAdapters = "vga, mcga, ega, ega64, cga, egamono, hercules, mda";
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
                                    host::Setting::TerminalCells};
  const std::string halvo = host::OptionHelp(Program::Halvo, kAll);
  const std::string capture = host::OptionHelp(Program::Capture, kAll);
  for (const host::SettingOption& entry : host::kSettingOptions) {
    const std::string option = "  " + std::string(entry.option.name);
    EXPECT_NE(halvo.find(option), std::string::npos) << option;
    EXPECT_EQ(capture.find(option) != std::string::npos, entry.capture) << option;
    if (!entry.variable.empty()) {
      EXPECT_NE(halvo.find("[" + std::string(entry.variable)), std::string::npos);
    }
  }
  EXPECT_EQ(capture.find("HALVO_"), std::string::npos) << "halvo-capture reads no variable";
  // The valid values and the defaults come from the adapter table (read across line breaks).
  std::string flowing;
  for (char c : halvo)
    if (!(std::isspace(static_cast<unsigned char>(c)) &&
          (flowing.empty() || flowing.back() == ' ')))
      flowing += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  for (const std::string text :
       {"vga (default), mcga, ega,", "25 (default); 43 on", "vga, ega, ega64, egamono; 50 on vga",
        "(default 393216)", "sharp (default), integer", "terminal): window, terminal"})
    EXPECT_NE(flowing.find(text), std::string::npos) << text;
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
  struct Case {
    std::vector<std::string> args;
    Environment environment;
    host::TerminalCells cells;
  };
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
    const auto read = Read(Program::Halvo, c.args, c.environment, settings);
    EXPECT_TRUE(read) << read.error();
    EXPECT_EQ(settings.terminalCells, c.cells) << (c.args.empty() ? "" : c.args.back());
  }
}

TEST(SettingsHelp, ValueWordsAreWhatTheChecksTake) {
  for (const host::SettingOption& entry : host::kSettingOptions) {
    for (const std::string& word : host::ValueWords(entry.setting)) {
      host::Settings settings;
      const auto read = Read(Program::Halvo, {std::string(entry.option.name), word}, {}, settings);
      EXPECT_TRUE(read) << entry.option.name << " " << word;
    }
  }
  EXPECT_EQ(host::ValueWords(host::Setting::TextRows),
            (std::vector<std::string>{"25", "43", "50"}));
  EXPECT_TRUE(host::ValueWords(host::Setting::Memory).empty());
}

// The README and both manual pages name every option and variable the programs take.
TEST(SettingsDocuments, NameEveryOptionAndVariable) {
  const char* source = std::getenv("HALVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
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
  const auto roff = [](std::string_view name) {  // how a man page spells --name
    std::string spelled;
    for (char c : name) spelled += c == '-' ? std::string("\\-") : std::string(1, c);
    return spelled;
  };
  for (const host::SettingOption& entry : host::kSettingOptions) {
    EXPECT_NE(readme.find("`" + std::string(entry.option.name)), std::string::npos)
        << entry.option.name;
    EXPECT_NE(halvoPage.find(roff(entry.option.name)), std::string::npos) << entry.option.name;
    if (entry.capture) {
      EXPECT_NE(capturePage.find(roff(entry.option.name)), std::string::npos) << entry.option.name;
    }
    if (!entry.variable.empty()) {
      EXPECT_NE(readme.find("`" + std::string(entry.variable) + "`"), std::string::npos);
      EXPECT_NE(halvoPage.find(roff(entry.variable)), std::string::npos) << entry.variable;
    }
  }
  for (const host::OptionInfo& own : tools::CaptureOwnOptions())
    EXPECT_NE(capturePage.find(roff(own.name)), std::string::npos) << own.name;
  // The rows each adapter shows, as the check takes them.
  EXPECT_NE(readme.find("25; 43 on vga, ega, ega64, egamono; 50 on vga"), std::string::npos);
}

}  // namespace
