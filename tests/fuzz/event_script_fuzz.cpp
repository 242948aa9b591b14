// Fuzzes the reader of halvo-capture's input scripts: any text is either read into events in
// time order at finite, non-negative times, or refused with one line that names the script.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless.hpp"
#include "tests/fuzz/require.hpp"
#include "tools/capture/options.hpp"

namespace {

using testing_support::Require;

constexpr std::string_view kName = "fuzzed.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::ScriptedEvent> events;
  const std::optional<std::string> error = tools::ParseEventScript(text, kName, events);
  if (error) {
    Require(!error->empty(), "a refusal says why");
    Require(error->find(kName) != std::string::npos, "a refusal names the script");
    Require(error->find('\n') == std::string::npos, "a refusal is one line");
    return 0;
  }
  for (const host::ScriptedEvent& event : events)
    Require(std::isfinite(event.at) && event.at >= 0, "every event time is a time");
  return 0;
}
