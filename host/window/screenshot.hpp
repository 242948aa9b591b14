// Screenshots of the window (Ctrl+F5): the shown picture as it looks in the window, at 4:3 with
// square pixels (a whole multiple of 640 x 480, scaled as the window scales), as a PNG that any
// viewer shows alike: indexed where its colours fit a palette, in full colour where the blends
// of the scaling need more. It goes into the user's pictures folder (the working folder when
// there is none that can be used), named by date and time, never over an existing file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/kit/picture/colour.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/result.hpp"

namespace host::window {

// Where screenshots go: the pictures folder as xdg-user-dir PICTURES finds it (XDG_PICTURES_DIR
// in the environment, else in $XDG_CONFIG_HOME/user-dirs.dirs or ~/.config/user-dirs.dirs, else
// ~/Pictures when it is a folder, else the home folder); nothing with no home and no pictures
// folder named. `variable` reads the environment.
std::optional<std::string> PicturesFolder(const std::function<const char*(const char*)>& variable);

// The file name for a screenshot taken at `localTime` ("halvo-2026-12-23-105903.png"), with
// "-2", "-3" ... before the extension for the `attempt`-th try when the first is taken.
std::string ScreenshotName(const std::tm& localTime, int attempt);

// The size a `width` x `height` picture is saved at: the smallest whole multiple of 640 x 480
// at which each source pixel is one output pixel or spans at least two on each axis (640 x 480
// for 320 x 200, 640 x 200 and 640 x 480; 1280 x 960 for 640 x 350; 1920 x 1440 for 720 x 348).
FrameSize ScreenshotSize(int width, int height);

// What a screenshot holds: the shown indices and the 8-bit colour of each.
struct ScreenshotPicture {
  int width = 0, height = 0;
  std::span<const uint8_t> indices;
  const std::array<Colour8, 256>* colours = nullptr;
};

// A saved screenshot: where, and what the notice adds (why it is not in the pictures folder).
struct SavedScreenshot {
  std::string path;
  std::string note;
};

// Writes `picture`, scaled to its ScreenshotSize, into `folder` under a new name; when there is
// no folder, or it is not one and cannot be made, into `workingFolder` with a note saying why.
// Returns what was written, or an error saying why and what to do.
Result<SavedScreenshot> SaveScreenshot(const ScreenshotPicture& picture,
                                       const std::optional<std::string>& folder,
                                       const std::string& workingFolder, const std::tm& localTime);

}  // namespace host::window
