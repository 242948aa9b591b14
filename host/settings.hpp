// The machine settings of the environment (HALVO_*), checked before anything runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/frontends.hpp"
#include "screen/machine.hpp"

namespace host {

enum class Frontend : uint8_t { Automatic, Window, Terminal };

struct Settings {
  screen::MachineConfig machine;
  Frontend frontend = Frontend::Automatic;
  WindowOptions window;
  std::string tracePath;  // empty: no trace
};

// A value as the messages quote it: 'value'.
std::string Quoted(std::string_view value);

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
std::optional<std::string> ParseFrontend(std::string_view setting, std::string_view value,
                                         Frontend& frontend);

// Reads every HALVO_ setting through `lookup` (nullptr when unset). Returns the first error.
std::optional<std::string> ReadSettings(const std::function<const char*(const char*)>& lookup,
                                        Settings& settings);

}  // namespace host
