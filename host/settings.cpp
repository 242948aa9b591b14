// The HALVO_ settings: each value checked, and refused with the values that would be valid.
#include "host/settings.hpp"

#include <charconv>
#include <limits>

namespace host {

// Turns the text of the settings into a Settings, or into one line that says what was wrong.
// ReadSettings fetches each value through `lookup` and hands all but the trace path to a parser. A
// parser writes its out-parameter only once the value has passed its checks; otherwise it leaves
// it as it was and returns the message. ReadSettings stops at the first message, so values read
// before it are already stored. The parsers' messages quote the value so that an empty one still
// shows, as ''.
std::string Quoted(std::string_view value) {
  std::string quoted = "'";
  quoted += value;
  quoted += '\'';
  return quoted;
}

namespace {

std::string AdapterNames() {
  std::string names;
  for (const screen::AdapterInfo& info : screen::kAdapters) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

// Asks the same AcceptsTextRows that ParseTextRows checks with, so a refusal offers only counts
// that would pass. A new row count must join the list in the loop to be offered.
std::string RowsOf(screen::Adapter adapter) {
  std::string rows;
  for (int count : {25, 43, 50}) {
    if (!screen::AcceptsTextRows(adapter, count)) continue;
    if (!rows.empty()) rows += ", ";
    rows += std::to_string(count);
  }
  return rows;
}

}  // namespace

std::optional<std::string> ParseAdapter(std::string_view setting, std::string_view value,
                                        screen::Adapter& adapter) {
  if (const auto found = screen::AdapterNamed(value)) {
    adapter = *found;
    return std::nullopt;
  }
  return std::string(setting) + ": unknown adapter " + Quoted(value) +
         "; valid values are " + AdapterNames();
}

std::optional<std::string> ParseTextRows(std::string_view setting, std::string_view value,
                                         screen::Adapter adapter, int16_t& rows) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character that does not fit, so `end` must also reach the end of
  // the value: "43x" parses as 43 but is refused. An empty value, or one too large for int, sets
  // `error`.
  if (error == std::errc{} && end == value.data() + value.size() &&
      screen::AcceptsTextRows(adapter, parsed)) {
    rows = static_cast<int16_t>(parsed);
    return std::nullopt;
  }
  return std::string(setting) + ": " + Quoted(value) + " text rows cannot be shown on the " +
         std::string(screen::Info(adapter).name) + " adapter; valid values are " + RowsOf(adapter);
}

std::optional<std::string> ParseMemory(std::string_view setting, std::string_view value,
                                       int32_t& bytes) {
  // Wider than the result, so that 2147483648 still parses and then fails the range check instead
  // of being cut by the cast. A number too large even for 64 bits sets `error`.
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error == std::errc{} && end == value.data() + value.size() && parsed > 0 &&
      parsed <= std::numeric_limits<int32_t>::max()) {
    bytes = static_cast<int32_t>(parsed);
    return std::nullopt;
  }
  return std::string(setting) + ": " + Quoted(value) +
         " is not a memory size; give a positive whole number of bytes up to 2147483647 "
         "(the default is 393216)";
}

std::optional<std::string> ParseMouse(std::string_view setting, std::string_view value,
                                      bool& mouse) {
  if (value == "on" || value == "off") {
    mouse = value == "on";
    return std::nullopt;
  }
  return std::string(setting) + ": " + Quoted(value) + " is not valid; use on or off";
}

std::optional<std::string> ParseFrontend(std::string_view setting, std::string_view value,
                                         Frontend& frontend) {
  // Frontend::Automatic has no spelling here; it is what remains when the setting is absent.
  if (value == "window") {
    frontend = Frontend::Window;
  } else if (value == "terminal") {
    frontend = Frontend::Terminal;
  } else {
    return std::string(setting) + ": unknown frontend " + Quoted(value) +
           "; valid values are window, terminal";
  }
  return std::nullopt;
}

std::optional<std::string> ReadSettings(const std::function<const char*(const char*)>& lookup,
                                        Settings& settings) {
  screen::MachineConfig& machine = settings.machine;
  // The adapter must be read before the text rows, which are checked against machine.adapter. With
  // no HALVO_ADAPTER that is the adapter `settings` came in with.
  if (const char* value = lookup("HALVO_ADAPTER"))
    if (auto error = ParseAdapter("HALVO_ADAPTER", value, machine.adapter)) return error;
  if (const char* value = lookup("HALVO_TEXT_ROWS"))
    if (auto error = ParseTextRows("HALVO_TEXT_ROWS", value, machine.adapter, machine.textRows))
      return error;
  if (const char* value = lookup("HALVO_MEMORY"))
    if (auto error = ParseMemory("HALVO_MEMORY", value, machine.memoryBytes)) return error;
  if (const char* value = lookup("HALVO_MOUSE"))
    if (auto error = ParseMouse("HALVO_MOUSE", value, machine.mouse)) return error;
  if (const char* value = lookup("HALVO_FRONTEND"))
    if (auto error = ParseFrontend("HALVO_FRONTEND", value, settings.frontend)) return error;
  if (const char* value = lookup("HALVO_TRACE")) {
    // In Settings an empty path means no trace, so a variable set to nothing is refused rather
    // than silently read as off.
    if (*value == '\0') return std::string("HALVO_TRACE: give the path of a file to write the trace to");
    settings.tracePath = value;
  }
  return std::nullopt;
}

}  // namespace host
