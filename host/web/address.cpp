// Settings from the page address: the query split into name=value pairs, decoded, and each value
// checked by the parser its HALVO_ variable uses. The adapter is read first whatever the order,
// since the rows it can show depend on it.
#include "host/web/address.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "host/kit/cli/settings.hpp"

namespace host::web {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query component as the user meant it: '+' is a space, %XX a byte; a '%' without two hex
// digits stays as it is.
std::string Decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::string AddressSettingNames() {
  return Joined(std::vector<std::string>(kAddressSettings.begin(), kAddressSettings.end()), ", ");
}

std::optional<std::string> ReadAddressSettings(std::string_view query,
                                               screen::MachineConfig& machine,
                                               std::string* refused) {
  const auto refuse = [&](std::string_view name, std::string message) {
    if (refused != nullptr) *refused = name;
    return std::optional<std::string>(std::move(message));
  };
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::map<std::string, std::string, std::less<>> values;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    std::string name = Decoded(pair.substr(0, equals));
    std::string value = equals == std::string_view::npos ? "" : Decoded(pair.substr(equals + 1));
    if (std::find(kAddressSettings.begin(), kAddressSettings.end(), name) == kAddressSettings.end())
      return refuse(name, "unknown setting " + Quoted(name) +
                              " in the address; valid settings are " + AddressSettingNames());
    // Two values for one setting: whichever the page took, the other would be shown or kept
    // somewhere as if it counted.
    if (const auto earlier = values.find(name); earlier != values.end())
      return refuse(name, name + " is given twice in the address (" + Quoted(earlier->second) +
                              " and " + Quoted(value) + "); give it once");
    values.emplace(std::move(name), std::move(value));
  }
  screen::MachineConfig read = machine;
  const auto value = [&](std::string_view name) -> const std::string* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
  };
  if (const std::string* adapter = value("adapter"))
    if (auto error = ParseAdapter("adapter", *adapter, read.adapter))
      return refuse("adapter", *error);
  if (const std::string* rows = value("rows"))
    if (auto error = ParseTextRows("rows", *rows, read.adapter, read.textRows))
      return refuse("rows", *error);
  if (const std::string* memory = value("memory"))
    if (auto error = ParseMemory("memory", *memory, read.memoryBytes))
      return refuse("memory", *error);
  if (const std::string* mouse = value("mouse"))
    if (auto error = ParseMouse("mouse", *mouse, read.mouse)) return refuse("mouse", *error);
  if (const std::string* pace = value("pace"))
    if (auto error = ParsePace("pace", *pace, read.pace)) return refuse("pace", *error);
  machine = read;
  return std::nullopt;
}

}  // namespace host::web
