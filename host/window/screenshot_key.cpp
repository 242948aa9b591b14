// The screenshot key: the shown picture into the pictures folder, and its notice.
#include "host/window/screenshot_key.hpp"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "host/kit/cli/quote.hpp"
#include "host/window/screenshot.hpp"

namespace host::window {

namespace {

// The working folder as an absolute path, for the notice ("." when it cannot be told).
std::string WorkingFolder() {
  char* found = getcwd(nullptr, 0);
  std::string folder = found != nullptr ? found : ".";
  std::free(found);
  return folder;
}

}  // namespace

ScreenshotTaken TakeScreenshot(Composer& composer) {
  composer.Refresh();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const Result<SavedScreenshot> saved = SaveScreenshot(
      {composer.width(), composer.height(), composer.indices(), &composer.colours()},
      PicturesFolder([](const char* name) { return std::getenv(name); }), WorkingFolder(), local);
  if (saved) {
    std::string notice = "Halvo \u2014 screenshot saved to " + Shown(saved->path);
    if (!saved->note.empty()) notice += " (" + saved->note + ")";
    return {saved->path, notice};
  }
  std::cerr << "halvo: no screenshot: " << saved.error() << "\n";
  return {std::nullopt, "Halvo \u2014 no screenshot: " + saved.error()};
}

}  // namespace host::window
