// The screenshot key: the shown picture into the pictures folder, and its notice.
#include "host/window/screenshot_key.hpp"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "host/window/screenshot.hpp"

namespace host::window {

ScreenshotTaken TakeScreenshot(Composer& picture) {
  picture.Refresh();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string error;
  const std::optional<std::string> path = SaveScreenshot(
      {picture.width(), picture.height(), picture.indices(), picture.dacColours()},
      PicturesFolder([](const char* name) { return std::getenv(name); }), local, error);
  if (path) return {path, "Halvo \u2014 screenshot saved to " + *path};
  std::cerr << "halvo: no screenshot: " << error << "\n";
  return {std::nullopt, "Halvo \u2014 no screenshot: " + error};
}

}  // namespace host::window
