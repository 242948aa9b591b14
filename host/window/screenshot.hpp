// Screenshots of the window (Ctrl+F5): the shown picture as the capture tool's indexed PNG, in
// the user's pictures folder, named by date and time, never over an existing file.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "screen/host.hpp"

namespace host::window {

// The pictures folder as xdg-user-dir PICTURES finds it: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else ~/Pictures when it is a
// folder, else the home folder. `variable` reads the environment.
std::string PicturesFolder(const std::function<const char*(const char*)>& variable);

// The file name for a screenshot taken at `localTime` ("Halvo 2026-12-23 10-59-03.png"), with
// " (2)", " (3)" ... before the extension for the `attempt`-th try when the first is taken.
std::string ScreenshotName(const std::tm& localTime, int attempt);

// What a screenshot holds: the shown indices and the 6-bit colour of each.
struct ScreenshotPicture {
  int width = 0, height = 0;
  std::span<const uint8_t> indices;
  std::span<const screen::Rgb> palette;  // 256 entries
};

// Writes `picture` into `folder` under a new name; returns the path written, or nothing with
// `error` saying why.
std::optional<std::string> SaveScreenshot(const ScreenshotPicture& picture,
                                          const std::string& folder, const std::tm& localTime,
                                          std::string& error);

}  // namespace host::window
