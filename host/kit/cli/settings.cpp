// The settings of halvo and halvo-capture: the command line walked once, every value checked
// after it (an option over its variable), and refused with the values that would be valid.
#include "host/kit/cli/settings.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace host {

namespace {

// The text heights that help and refusals list. ParseTextRows asks only screen::AcceptsTextRows,
// so a count accepted there but absent here would work without being offered to the reader.
constexpr std::array<int, 3> kRowCounts{25, 43, 50};
constexpr std::size_t kHelpWidth = 79;
// Together with kHelpWidth this leaves 55 columns for the text of each line.
constexpr std::size_t kHelpIndent = 24;  // where the text after an option starts

std::string_view ProgramName(Program program) {
  return program == Program::Halvo ? "halvo" : "halvo-capture";
}

// `text` with its ASCII capitals made small: names are read in any case (CGA, Window).
std::string LowerCase(std::string_view text) {
  // Only the bytes A to Z change, whatever the locale, so the bytes of a longer UTF-8 character
  // pass through. Names compared with the result must be stored in lower case, since a capital in
  // a table could not match.
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The edits (a letter put in, left out or changed) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual edit table is enough. After pass i, row[j] is the cost of turning the
  // first i letters of `a` into the first j of `b`; before the first pass that is j letters put
  // in.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The previous pass's value for j - 1, kept aside because row[j - 1] is overwritten before
    // row[j] needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The three choices are leaving out a letter of `a`, putting in a letter of `b`, or pairing
      // the two letters, which is free when they are equal. "windw" against "window" ends at 1,
      // for the one letter put in.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The names within two edits of `value` (any case), the nearest only: what a typing slip
// most likely meant. None for a value so short that two edits would reach anything.
constexpr std::size_t kNearMiss = 2;
std::vector<std::string> NearNames(std::string_view value, const std::vector<std::string>& names) {
  const std::string lowered = LowerCase(value);
  std::vector<std::string> nearest;
  std::size_t best = kNearMiss + 1;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(lowered, name);
    // Replacing every letter costs as many edits as the value has letters, so a name that far away
    // has nothing in common with it. The same test drops every name for an empty value.
    if (distance >= lowered.size() || distance > best) continue;
    // A nearer name throws out those collected so far, while equally near ones stay together in
    // the order of the table. "sharq" is one edit from "sharp" and much further from "integer", so
    // only "sharp" is suggested.
    if (distance < best) nearest.clear();
    best = distance;
    nearest.push_back(name);
  }
  return nearest;
}

// "SETTING: unknown WHAT 'value'; did you mean NAME? valid values are ...": the hint only for
// a near miss.
std::string UnknownName(std::string_view setting, std::string_view what, std::string_view value,
                        const std::vector<std::string>& names) {
  std::string message =
      std::string(setting) + ": unknown " + std::string(what) + " " + Quoted(value) + "; ";
  if (const std::vector<std::string> near = NearNames(value, names); !near.empty()) {
    // The first name is tested for before the last, so a single suggestion reads "did you mean a"
    // and three read "did you mean a, b or c".
    for (std::size_t i = 0; i < near.size(); ++i)
      message += (i == 0 ? "did you mean " : i + 1 == near.size() ? " or " : ", ") + near[i];
    message += "? ";
  }
  return message + "valid values are " + Joined(names, ", ");
}

// A setting whose value is one of a few names.
template <typename Value>
struct Named {
  std::string_view name;
  Value value;
};
// These tables serve parsing, refusals, help and ValueWords alike, so a name added here reaches
// all four. The names have to be in lower case, because ParseNamed lowers only what the user
// typed.
constexpr std::array<Named<Frontend>, 2> kFrontendNames{
    {{"window", Frontend::Window}, {"terminal", Frontend::Terminal}}};
constexpr std::array<Named<Scaling>, 2> kScalingNames{
    {{"sharp", Scaling::Sharp}, {"integer", Scaling::Integer}}};
constexpr std::array<Named<TerminalGraphics>, 4> kTerminalGraphicsNames{
    {{"auto", TerminalGraphics::Automatic},
     {"sixel", TerminalGraphics::Sixel},
     {"kitty", TerminalGraphics::Kitty},
     {"cells", TerminalGraphics::Cells}}};
constexpr std::array<Named<TerminalCells>, 3> kTerminalCellsNames{
    {{"halves", TerminalCells::Halves},
     {"quadrants", TerminalCells::Quadrants},
     {"sextants", TerminalCells::Sextants}}};

template <typename Value, std::size_t N>
std::vector<std::string> NamesOf(const std::array<Named<Value>, N>& names) {
  std::vector<std::string> words;
  words.reserve(N);
  for (const Named<Value>& named : names) words.emplace_back(named.name);
  return words;
}

// The name of `value` in `names` (empty when it has none).
template <typename Value, std::size_t N>
std::string_view NameOf(const std::array<Named<Value>, N>& names, Value value) {
  for (const Named<Value>& named : names)
    if (named.value == value) return named.name;
  return {};
}

// Takes `value` if it is one of `names`, in any case, else refuses it as an unknown `what`.
template <typename Value, std::size_t N>
std::optional<std::string> ParseNamed(std::string_view setting, std::string_view value,
                                      std::string_view what,
                                      const std::array<Named<Value>, N>& names, Value& result) {
  // As in the other parsers, an empty optional means success and a string is the refusal. `result`
  // is written only on a match, so a refused value leaves the default standing, and the refusal
  // quotes the value as typed, not the lowered copy.
  const std::string lowered = LowerCase(value);
  for (const Named<Value>& named : names) {
    if (named.name != lowered) continue;
    result = named.value;
    return std::nullopt;
  }
  return UnknownName(setting, what, value, NamesOf(names));
}

std::vector<std::string> AdapterNames() {
  std::vector<std::string> names;
  names.reserve(screen::kAdapters.size());
  for (const screen::AdapterInfo& info : screen::kAdapters) names.emplace_back(info.name);
  return names;
}

std::vector<std::string> RowsOf(screen::Adapter adapter) {
  std::vector<std::string> rows;
  // Lists only what this adapter can show, so that a refusal never suggests a count that would be
  // refused next.
  for (int count : kRowCounts)
    if (screen::AcceptsTextRows(adapter, count)) rows.push_back(std::to_string(count));
  return rows;
}

// `names` listed with `chosen` marked as the default.
std::string WithDefaultMarked(std::vector<std::string> names, std::string_view chosen) {
  // The comparison is exact; if `chosen` is not among the names, the list comes out with nothing
  // marked.
  for (std::string& name : names)
    if (name == chosen) name += " (default)";
  return Joined(names, ", ");
}

std::vector<std::string> PaceNames() {
  return {screen::kPaceNames.begin(), screen::kPaceNames.end()};
}

// The valid values as --help lists them for `program`, the default marked.
std::string ValuesHelp(Program program, Setting setting) {
  // Defaults are read from a freshly constructed configuration, so the help follows a changed
  // default by itself. The pace is the exception: it depends on the program and comes from
  // DefaultPace.
  const screen::MachineConfig defaults;
  switch (setting) {
    case Setting::Pace:
      return WithDefaultMarked(PaceNames(), std::string(screen::NameOf(DefaultPace(program))));
    case Setting::Adapter:
      return WithDefaultMarked(AdapterNames(), screen::Info(defaults.adapter).name);
    case Setting::TextRows: {
      std::string text = std::to_string(defaults.textRows) + " (default)";
      for (int count : kRowCounts) {
        // The default count already opens the text without adapters; every other count is followed
        // by the adapters that accept it, as in "; 43 on A, B".
        if (count == defaults.textRows) continue;
        std::vector<std::string> adapters;
        for (const screen::AdapterInfo& info : screen::kAdapters)
          if (screen::AcceptsTextRows(info.adapter, count)) adapters.emplace_back(info.name);
        text += "; " + std::to_string(count) + " on " + Joined(adapters, ", ");
      }
      return text;
    }
    case Setting::Frontend: return Joined(NamesOf(kFrontendNames), ", ");
    case Setting::Scaling:
      return WithDefaultMarked(NamesOf(kScalingNames),
                               NameOf(kScalingNames, WindowOptions{}.scaling));
    case Setting::TerminalGraphics:
      return WithDefaultMarked(NamesOf(kTerminalGraphicsNames),
                               NameOf(kTerminalGraphicsNames, Settings{}.terminalGraphics));
    case Setting::TerminalCells:
      return WithDefaultMarked(NamesOf(kTerminalCellsNames),
                               NameOf(kTerminalCellsNames, Settings{}.terminalCells));
    // Reached by settings without a list of values. OptionHelp calls this for a help text that
    // ends in a colon, so an entry written that way needs its own case above or its colon is
    // followed by nothing.
    default: return "";
  }
}

// `text` broken into lines of at most kHelpWidth columns, each after the first indented.
std::string Wrapped(std::string_view first, std::string_view text) {
  std::string out(first);
  std::size_t column = out.size();
  // Keeps at least two spaces between the option and its text. An option part of 22 columns is
  // padded by two; one of 23 gets a line to itself and the text starts on the next.
  if (column + 1 >= kHelpIndent) {
    out += '\n';
    column = 0;
  }
  out.append(kHelpIndent - column, ' ');
  column = kHelpIndent;
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    // Repeated spaces give empty words, which are dropped, so the spacing of the source text does
    // not reach the output.
    if (word.empty()) continue;
    // The 1 is the space before the word. The first word of a line is never moved, so a word wider
    // than the text column runs past the edge instead of producing blank lines. Widths are counted
    // in bytes, which equals columns only for ASCII text.
    if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(kHelpIndent, ' ');
      column = kHelpIndent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out + '\n';
}

const SettingOption& Entry(Setting setting) {
  // The result is dereferenced without a test for the end, so every Setting passed in needs an
  // entry in kSettingOptions. It is a reference into the table, not a copy, because ApplyGiven
  // works out the entry's index from its address.
  return *std::find_if(kSettingOptions.begin(), kSettingOptions.end(),
                       [&](const SettingOption& entry) { return entry.setting == setting; });
}

bool Takes(Program program, const SettingOption& entry) {
  return program == Program::Halvo || entry.capture;
}

// Checks one setting's text into `settings`; `source` is the option or variable it came from.
std::optional<std::string> Apply(const SettingOption& entry, bool fromOption,
                                 const std::string& text, Settings& settings) {
  // Refusals open with the option or the variable the text came from, so the user knows which of
  // the two to correct.
  const std::string_view source = fromOption ? entry.option.name : entry.variable;
  screen::MachineConfig& machine = settings.machine;
  switch (entry.setting) {
    case Setting::Adapter: return ParseAdapter(source, text, machine.adapter);
    // The count is judged against the adapter as it stands at this moment. ApplyGiven goes through
    // kSettingOptions in order, so the Adapter entry has to come before the TextRows entry, or the
    // count would be checked against the default adapter.
    case Setting::TextRows: return ParseTextRows(source, text, machine.adapter, machine.textRows);
    case Setting::Memory: return ParseMemory(source, text, machine.memoryBytes);
    case Setting::Pace: return ParsePace(source, text, machine.pace);
    case Setting::NoMouse:
      // The option is a bare flag and arrives with empty text, while the variable carries "on" or
      // "off" and has to be parsed.
      if (fromOption) {
        machine.mouse = false;
        return std::nullopt;
      }
      return ParseMouse(source, text, machine.mouse);
    case Setting::Trace:
      // An empty name can arrive from "--trace=", which counts as a value given.
      if (text.empty())
        return std::string(source) + ": '' is not a file name; give the path of a file to " +
               "write the trace to";
      settings.tracePath = text;
      return std::nullopt;
    case Setting::Frontend: return ParseFrontend(source, text, settings.frontend);
    case Setting::Fullscreen: settings.window.fullscreen = true; return std::nullopt;
    case Setting::Scaling: return ParseScaling(source, text, settings.window.scaling);
    case Setting::Help: settings.help = true; return std::nullopt;
    case Setting::Version: settings.version = true; return std::nullopt;
    case Setting::TerminalGraphics:
      return ParseTerminalGraphics(source, text, settings.terminalGraphics);
    case Setting::TerminalCells: return ParseTerminalCells(source, text, settings.terminalCells);
    case Setting::Geometry: {
      // Parsed into a local first, so that the optional in the window's settings stays empty
      // unless the whole geometry is accepted.
      Geometry geometry;
      if (auto error = ParseGeometry(source, text, geometry)) return error;
      settings.window.geometry = geometry;
      return std::nullopt;
    }
    case Setting::Root:
      settings.window.embed = {.into = Embedding::Into::Root, .window = 0, .named = "--root"};
      return std::nullopt;
    case Setting::WindowId: {
      // This sees --root only if it has been applied already, so the refusal relies on Root
      // standing before WindowId in kSettingOptions. An ID from the variable is not refused here;
      // it replaces the root window.
      if (fromOption && settings.window.embed.into == Embedding::Into::Root)
        return "--root and --window-id both say where to draw; give one of them";
      uint64_t window = 0;
      if (auto error = ParseWindowId(source, text, window)) return error;
      // Kept in the form the user wrote, with a space after an option and an equals sign after a
      // variable, for use in later messages.
      settings.window.embed = {.into = Embedding::Into::Window,
                               .window = window,
                               .named = std::string(source) + (fromOption ? " " : "=") + text};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A word of the command line that is no option at all.
std::string Unexpected(Program program, std::string_view argument) {
  return "unexpected argument " + Quoted(argument) + "; every setting is an option (e.g. " +
         (program == Program::Halvo ? "--adapter ega" : "--png FILE") + ")";
}

}  // namespace

std::vector<SettingOption> SettingOptionsOf(Program program) {
  std::vector<SettingOption> options;
  for (const SettingOption& entry : kSettingOptions)
    if (Takes(program, entry)) options.push_back(entry);
  return options;
}

std::vector<std::string> ValueWords(Setting setting) {
  // The plain words, without the default marks that ValuesHelp adds. Row counts are listed for all
  // adapters together, so a given adapter may still refuse one of them. Settings that take free
  // text or no value give an empty list.
  std::vector<std::string> words;
  switch (setting) {
    case Setting::Adapter: return AdapterNames();
    case Setting::Pace: return PaceNames();
    case Setting::TextRows:
      for (int count : kRowCounts) words.push_back(std::to_string(count));
      break;
    case Setting::Frontend: return NamesOf(kFrontendNames);
    case Setting::Scaling: return NamesOf(kScalingNames);
    case Setting::TerminalGraphics: return NamesOf(kTerminalGraphicsNames);
    case Setting::TerminalCells: return NamesOf(kTerminalCellsNames);
    default: break;
  }
  return words;
}

std::optional<std::string> ParseAdapter(std::string_view setting, std::string_view value,
                                        screen::Adapter& adapter) {
  if (const auto found = screen::AdapterNamed(LowerCase(value))) {
    adapter = *found;
    return std::nullopt;
  }
  return UnknownName(setting, "adapter", value, AdapterNames());
}

std::optional<std::string> ParseTextRows(std::string_view setting, std::string_view value,
                                         screen::Adapter adapter, int16_t& rows) {
  const std::string adapterName(screen::Info(adapter).name);
  const std::string valid = Joined(RowsOf(adapter), ", ");
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character it cannot use and still reports success, so the end is
  // compared too: "43x" reads 43 but stops before the x and is refused. Leading spaces and a plus
  // sign are refused as well.
  if (value.empty() || error != std::errc{} || end != value.data() + value.size())
    return std::string(setting) + ": " + Quoted(value) + " is not a number; valid values on the " +
           adapterName + " adapter are " + valid;
  if (!screen::AcceptsTextRows(adapter, parsed))
    return std::string(setting) + ": " + Quoted(value) + " text rows cannot be shown on the " +
           adapterName + " adapter; valid values are " + valid;
  rows = static_cast<int16_t>(parsed);
  return std::nullopt;
}

std::optional<std::string> ParseMemory(std::string_view setting, std::string_view value,
                                       int32_t& bytes) {
  // Read in 64 bits so that a number just too large is still a number: 2147483648 parses and then
  // fails the limit. One too long even for 64 bits is reported by from_chars, and both end in the
  // same message.
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error == std::errc{} && end == value.data() + value.size() && parsed > 0 &&
      parsed <= std::numeric_limits<int32_t>::max()) {
    bytes = static_cast<int32_t>(parsed);
    return std::nullopt;
  }
  return std::string(setting) + ": " + Quoted(value) +
         " is not a memory size; give a positive whole number of bytes up to 2147483647 "
         "(the default is " +
         std::to_string(screen::MachineConfig{}.memoryBytes) + ")";
}

std::optional<std::string> ParseMouse(std::string_view setting, std::string_view value,
                                      bool& mouse) {
  if (value == "on" || value == "off") {
    mouse = value == "on";
    return std::nullopt;
  }
  return std::string(setting) + ": " + Quoted(value) + " is not valid; use on or off";
}

std::optional<std::string> ParsePace(std::string_view setting, std::string_view value,
                                     screen::Pace& pace) {
  if (const auto found = screen::PaceNamed(LowerCase(value))) {
    pace = *found;
    return std::nullopt;
  }
  return UnknownName(setting, "pace", value, PaceNames());
}

std::optional<std::string> ParseFrontend(std::string_view setting, std::string_view value,
                                         Frontend& frontend) {
  return ParseNamed(setting, value, "frontend", kFrontendNames, frontend);
}

std::optional<std::string> ParseScaling(std::string_view setting, std::string_view value,
                                        Scaling& scaling) {
  return ParseNamed(setting, value, "scaling", kScalingNames, scaling);
}

std::optional<std::string> ParseTerminalGraphics(std::string_view setting, std::string_view value,
                                                 TerminalGraphics& graphics) {
  return ParseNamed(setting, value, "terminal graphics", kTerminalGraphicsNames, graphics);
}

std::optional<std::string> ParseTerminalCells(std::string_view setting, std::string_view value,
                                              TerminalCells& cells) {
  return ParseNamed(setting, value, "terminal cells", kTerminalCellsNames, cells);
}

namespace {

// A whole number of decimal digits at the start of `text`, which it leaves after them; none
// when there are no digits or the number passes `limit`.
std::optional<int64_t> LeadingNumber(std::string_view& text, int64_t limit) {
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars reads a minus sign into a signed type, hence the test for a negative result. `text`
  // is shortened only on success, so after a refusal it still starts where it did.
  if (error != std::errc{} || end == text.data() || parsed < 0 || parsed > limit) return {};
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return parsed;
}

// The largest size and offset --geometry takes (far beyond any screen, within X's 16 bits).
constexpr int64_t kLargestGeometry = 32767;
// X window IDs have 29 bits.
constexpr uint64_t kLargestWindowId = 0x1fffffff;

}  // namespace

std::optional<std::string> ParseGeometry(std::string_view setting, std::string_view value,
                                         Geometry& geometry) {
  // Built once because every mistake in the form gets the same answer; only a well-formed size
  // that is too small has a message of its own, at the end.
  const std::string refusal =
      std::string(setting) + ": " + Quoted(value) +
      " is not a window geometry; give WIDTHxHEIGHT, optionally followed by +X+Y (e.g. " +
      "640x480 or 1280x960+0+0; -X and -Y count from the right and bottom edges)";
  std::string_view rest = value;
  if (rest.starts_with('=')) rest.remove_prefix(1);  // X11 allows a leading '='
  // Each step takes its part off the front of `rest`. For "1280x960-0+20" the width takes 1280,
  // the x goes, the height takes 960, and the loop below reads "-0" and then "+20".
  const std::optional<int64_t> width = LeadingNumber(rest, kLargestGeometry);
  if (!width || !rest.starts_with('x')) return refusal;
  rest.remove_prefix(1);
  const std::optional<int64_t> height = LeadingNumber(rest, kLargestGeometry);
  if (!height) return refusal;
  Geometry parsed;
  parsed.width = static_cast<int>(*width);
  parsed.height = static_cast<int>(*height);
  if (!rest.empty()) {
    std::optional<int64_t> offsets[2];
    bool fromEnd[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      if (rest.empty() || (rest.front() != '+' && rest.front() != '-')) return refusal;
      // The sign is kept apart from the number because -0 and +0 mean different places: the first
      // is flush with the right or bottom edge, the second with the left or top. The stored offset
      // is the distance alone.
      fromEnd[i] = rest.front() == '-';
      rest.remove_prefix(1);
      offsets[i] = LeadingNumber(rest, kLargestGeometry);
      if (!offsets[i]) return refusal;
    }
    // Offsets come as a pair or not at all: a lone "+10" fails in the loop's second round, and
    // anything left after the second offset is refused here.
    if (!rest.empty()) return refusal;
    parsed.x = static_cast<int>(*offsets[0]);
    parsed.y = static_cast<int>(*offsets[1]);
    parsed.fromRight = fromEnd[0];
    parsed.fromBottom = fromEnd[1];
  }
  constexpr int kSmallest = 160;  // the window's smallest size, 160 x 120
  // The height's limit follows from the width's: 160 * 3 / 4 is 120, so 160x120 passes and 160x119
  // does not.
  if (parsed.width < kSmallest || parsed.height < kSmallest * 3 / 4)
    return std::string(setting) + ": " + Quoted(value) +
           " is smaller than the window can be; give at least 160x120";
  geometry = parsed;
  return std::nullopt;
}

std::optional<std::string> ParseWindowId(std::string_view setting, std::string_view value,
                                         uint64_t& window) {
  // from_chars does not accept a 0x prefix even in base 16, so it is cut off first. A bare "0x"
  // then leaves no digits and is refused below.
  const bool hex = value.starts_with("0x") || value.starts_with("0X");
  const std::string_view digits = hex ? value.substr(2) : value;
  uint64_t parsed = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), parsed, hex ? 16 : 10);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
      parsed == 0 || parsed > kLargestWindowId)
    return std::string(setting) + ": " + Quoted(value) +
           " is not an X window ID; give the window's ID in decimal or in hex after 0x (as "
           "xwininfo shows it, e.g. 0x2a00007)";
  window = parsed;
  return std::nullopt;
}

namespace {

using GivenOptions = std::array<std::optional<std::string>, kSettingOptions.size()>;  // by index

// The option `name` names for `program`: a shared one (its table entry too), or one of its own.
const OptionInfo* FindOption(Program program, std::string_view name, const ExtraOptions& extra,
                             const SettingOption*& shared) {
  // The shared table is searched first, so it wins over an extra option of the same name. A shared
  // option this program does not take is passed over, which leaves its name free for `extra`.
  // `shared` stays null for an extra option, and that is how the caller tells the two apart.
  shared = nullptr;
  for (const SettingOption& entry : kSettingOptions)
    if (entry.option.name == name && Takes(program, entry)) shared = &entry;
  if (shared != nullptr) return &shared->option;
  for (const OptionInfo& own : extra.options)
    if (own.name == name) return &own;
  return nullptr;
}

// Checks every shared setting, each from its option or else (halvo only) its variable.
std::optional<std::string> ApplyGiven(Program program, const GivenOptions& given,
                                      const Environment& environment, Settings& settings) {
  // Help and version are settled before any other value is checked, so --help still answers when a
  // variable or another option holds a bad value. Help wins when both are given.
  for (Setting early : {Setting::Help, Setting::Version}) {
    const auto index = static_cast<std::size_t>(&Entry(early) - kSettingOptions.data());
    if (given[index]) return Apply(Entry(early), true, "", settings);
  }
  for (std::size_t index = 0; index < kSettingOptions.size(); ++index) {
    const SettingOption& entry = kSettingOptions[index];
    if (!Takes(program, entry)) continue;
    // halvo-capture never consults variables, and an empty `environment` function means there are
    // none to read.
    const bool readsVariable = program == Program::Halvo && !entry.variable.empty() && environment;
    const char* variable =
        readsVariable ? environment(std::string(entry.variable).c_str()) : nullptr;
    // Only a null pointer counts as unset. A variable that is set but empty goes on to Apply and
    // is judged like any other text.
    if (!given[index] && variable == nullptr) continue;
    // With the option present its variable is not checked at all, so a bad variable can be
    // overridden from the command line. The first refusal ends the loop, with the earlier settings
    // already written.
    if (auto error = Apply(entry, given[index].has_value(), given[index] ? *given[index] : variable,
                           settings))
      return error;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Whether a word taken as an option's value looks like an option instead (`--png --trace`: the
// value was forgotten); a negative number does not.
bool LooksLikeOption(std::string_view word) {
  // A lone "-" is accepted as a value, and so are "-5" and "-.5"; "-x" and "--trace" are not.
  if (word.size() < 2 || word.front() != '-') return false;
  const char next = word[1];
  return !((next >= '0' && next <= '9') || next == '.');
}

}  // namespace

std::optional<std::string> ReadCommandLine(Program program, const std::vector<std::string>& args,
                                           const Environment& environment,
                                           const ExtraOptions& extra, Settings& settings) {
  // The walk only collects the shared options, and ApplyGiven checks them once it is over, so
  // their order on the command line does not matter. `args` must not include the program's own
  // name, which would be refused as an unexpected word.
  const std::string seeHelp = std::string("; see ").append(ProgramName(program)).append(" --help");
  // Set before anything is applied so that an option or variable can still replace it. A pace the
  // caller had put into `settings` is overwritten.
  settings.machine.pace = DefaultPace(program);
  GivenOptions given;
  std::vector<std::pair<std::string, std::string>> valued;  // each option given and its value
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {  // the end of the options: what follows is no option (and no setting)
      if (i + 1 < args.size()) return Unexpected(program, args[i + 1]) + seeHelp;
      break;
    }
    std::string name = args[i];
    std::optional<std::string> value;
    // Only long options are split at the first equals sign, so "--trace=a=b" has the value "a=b".
    // "--trace=" gives a value that is present but empty, which differs from having none.
    if (const std::size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Renamed before the lookup and the test for repeats, so "-h --help" counts as the same option
    // given twice.
    if (name == "-h") name = "--help";
    const SettingOption* shared = nullptr;
    const OptionInfo* info = FindOption(program, name, extra, shared);
    if (info == nullptr) {
      if (!name.starts_with("-")) return Unexpected(program, args[i]) + seeHelp;
      return "unknown option " + Quoted(name) + seeHelp;
    }
    if (info->argument.empty()) {
      if (value) return name + " takes no value" + seeHelp;
      // A flag gets an empty value, so that it fills its place in `given` and is seen as given.
      value.emplace();
    } else if (!value) {
      if (i + 1 >= args.size())
        return name + " needs a value (" + std::string(info->meaning) + ")" + seeHelp;
      // Only a value in a word of its own is suspected of being a forgotten one. Joined with an
      // equals sign it is taken as it stands, which is the way out the message offers.
      const std::string& next = args[i + 1];
      if (LooksLikeOption(next))
        return name + " needs a value (" + std::string(info->meaning) + "), but " + Quoted(next) +
               " looks like an option; if it is the value, write " + Quoted(name + "=" + next) +
               (info->file ? " or " + Quoted(name + " ./" + next) : std::string()) + seeHelp;
      // Steps over the value, so the loop does not read it again as an option.
      value = args[++i];
    }
    {
      // Every option once: a second value would silently win over the first (or hide its
      // error), and a flag twice is the same slip, refused by the same rule.
      // (std::find_if: the browser build's standard library has no std::ranges::find.)
      const auto first = std::find_if(valued.begin(), valued.end(),
                                      [&](const auto& earlier) { return earlier.first == name; });
      if (first != valued.end())
        return info->argument.empty() ? name + " is given twice; give it once"
                                      : name + " is given twice, as " + Quoted(first->second) +
                                            " and as " + Quoted(*value) + "; give it once";
      // Copies the value, and so has to come before the move into `given` below.
      valued.emplace_back(name, *value);
    }
    if (shared != nullptr) {
      // `shared` points into kSettingOptions, so its distance from the start is the index that
      // ApplyGiven uses for the same entry.
      given[static_cast<std::size_t>(shared - kSettingOptions.data())] = std::move(*value);
    } else if (auto error = extra.take(name, *value)) {
      // Extra options are handed over during the walk, unlike the shared ones, so some may already
      // have been taken when a later word is refused.
      return error;
    }
  }
  return ApplyGiven(program, given, environment, settings);
}

std::optional<std::string> ReadSettings(const Environment& environment, Settings& settings) {
  // With no arguments the walk does nothing, so the empty `take` of the default ExtraOptions is
  // never called; what remains is the default pace and the variables.
  return ReadCommandLine(Program::Halvo, {}, environment, {}, settings);
}

std::string OptionHelp(Program program, std::span<const Setting> settings) {
  std::string help;
  for (Setting setting : settings) {
    // The caller's list decides the order and grouping. Settings the program does not take are
    // skipped, so one list can serve both programs.
    const SettingOption& entry = Entry(setting);
    if (!Takes(program, entry)) continue;
    std::string first = "  ";
    first += entry.option.name;
    if (!entry.option.argument.empty()) first.append(" ").append(entry.option.argument);
    std::string text(entry.help);
    // A help text ending in a colon asks for its values to be filled in here, which keeps the list
    // in step with the parsers' tables.
    if (text.ends_with(':')) text.append(" ").append(ValuesHelp(program, setting));
    // The variable is named only for halvo, the one program that reads it. NoMouse shows "=off"
    // because its variable needs that word to do what the bare option does.
    if (program == Program::Halvo && !entry.variable.empty())
      text.append(" [").append(entry.variable).append(setting == Setting::NoMouse ? "=off]" : "]");
    help += Wrapped(first, text);
  }
  return help;
}

std::string_view EndingKeysHelp() {
  return "What ends the animation: any key, moving the mouse pointer into another 8x8 cell, or\n"
         "a left or right click. The program then returns to the text screen and ends.\n";
}

std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const std::string& word : words) {
    // Words "25" and "43" with ", " between them give "25, 43"; an empty list gives an empty
    // string.
    if (!joined.empty()) joined += separator;
    joined += word;
  }
  return joined;
}

}  // namespace host
