// What Ctrl+F5 does: the picture as now shown goes into the user's pictures folder, and the
// title gets a notice saying where (or why not).
#pragma once

#include <optional>
#include <string>

#include "host/kit/picture/composer.hpp"

namespace host::window {

struct ScreenshotTaken {
  std::optional<std::string> path;  // the file written, if one was
  std::string notice;               // what the title says about it
};

// Takes a screenshot of `picture` (brought up to date first), named by the local time; a
// failure is also reported on standard error.
ScreenshotTaken TakeScreenshot(Composer& composer);

}  // namespace host::window
