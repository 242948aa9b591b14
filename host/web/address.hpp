// The machine settings a page address carries (?adapter=ega&rows=43&memory=4000&mouse=off&pace=at),
// checked with the same parsers and messages as the HALVO_ settings, each given at most once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "screen/machine.hpp"

namespace host::web {

// The names the address may carry.
inline constexpr std::array<std::string_view, 5> kAddressSettings{"adapter", "rows", "memory",
                                                                  "mouse", "pace"};
// The same as a message lists them: "adapter, rows, memory, mouse".
std::string AddressSettingNames();

// Reads the query part of an address (with or without its leading '?') into `machine`; returns
// the first error line, naming the setting and its valid values, and puts the name of the
// setting refused in `refused` (so that the page can leave it out of the next address). Values
// may be percent-encoded; a setting may be given once.
std::optional<std::string> ReadAddressSettings(std::string_view query,
                                               screen::MachineConfig& machine,
                                               std::string* refused = nullptr);

}  // namespace host::web
