// Fuzzes the settings of the environment: any values of the settings table's variables (the
// HALVO_ ones and xscreensaver's XSCREENSAVER_WINDOW) are either taken into a machine the adapter
// can be, or refused with a message that starts with the variable's name. Only the table's
// variables are looked up.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/cli/settings.hpp"
#include "screen/adapters.hpp"
#include "tests/fuzz/require.hpp"

namespace {

using testing_support::Require;

// Every variable the settings table names, so that a setting added there is fuzzed too.
const std::vector<std::string>& Variables() {
  static const std::vector<std::string> variables = [] {
    std::vector<std::string> names;
    for (const host::SettingOption& entry : host::kSettingOptions)
      if (!entry.variable.empty()) names.emplace_back(entry.variable);
    return names;
  }();
  return variables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Each variable unset or set to a value without a zero byte, as an environment holds them.
  std::map<std::string, std::string> environment;
  for (const std::string& name : Variables()) {
    if (!in.ConsumeBool()) continue;
    std::string value = in.ConsumeRandomLengthString(64);
    value = value.substr(0, value.find('\0'));
    environment[name] = value;
  }
  const auto lookup = [&](const char* name) -> const char* {
    const std::vector<std::string>& known = Variables();
    Require(std::find(known.begin(), known.end(), name) != known.end(),
            "only the settings table's variables are read");
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  host::Settings settings;
  const host::Result<> read = host::ReadSettings(lookup, settings);
  if (!read) {
    const std::string& error = read.error();
    bool named = false;
    for (const std::string& name : Variables()) named |= error.starts_with(name + ":");
    Require(named, "a refusal starts with the variable's name");
    return 0;
  }
  const screen::MachineConfig& machine = settings.machine;
  Require(screen::AcceptsTextRows(machine.adapter, machine.textRows),
          "the text rows fit the adapter");
  Require(machine.memoryBytes > 0, "the memory is positive");
  if (const auto trace = environment.find("HALVO_TRACE"); trace != environment.end())
    Require(settings.tracePath == trace->second && !trace->second.empty(),
            "the trace file is the one named");
  return 0;
}
