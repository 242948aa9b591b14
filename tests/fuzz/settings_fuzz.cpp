// Fuzzes the settings of the environment: any values of the HALVO_ variables are either taken
// into a machine the adapter can be, or refused with a message that starts with the variable's
// name. Only HALVO_ variables are looked up.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "host/kit/cli/settings.hpp"
#include "screen/adapters.hpp"
#include "tests/fuzz/require.hpp"

namespace {

using testing_support::Require;

constexpr std::array<const char*, 7> kVariables = {
    "HALVO_ADAPTER",  "HALVO_TEXT_ROWS", "HALVO_MEMORY", "HALVO_MOUSE",
    "HALVO_FRONTEND", "HALVO_TRACE",     "HALVO_SCALING"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Each variable unset or set to a value without a zero byte, as an environment holds them.
  std::map<std::string, std::string> environment;
  for (const char* name : kVariables) {
    if (!in.ConsumeBool()) continue;
    std::string value = in.ConsumeRandomLengthString(64);
    value = value.substr(0, value.find('\0'));
    environment[name] = value;
  }
  const auto lookup = [&](const char* name) -> const char* {
    Require(std::string_view(name).starts_with("HALVO_"), "only HALVO_ variables are read");
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  host::Settings settings;
  const std::optional<std::string> error = host::ReadSettings(lookup, settings);
  if (error) {
    bool named = false;
    for (const char* name : kVariables) named |= error->starts_with(std::string(name) + ":");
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
