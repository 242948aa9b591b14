// Screenshots of the window as indexed PNG files in the pictures folder.
#include "host/window/screenshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "host/kit/png.hpp"

namespace host::window {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path.
std::optional<std::string> PicturesEntry(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
    std::string value = line.substr(start + 17);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value.front() != '/') continue;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string PicturesFolder(const std::function<const char*(const char*)>& variable) {
  const char* homeValue = variable("HOME");
  std::string home = homeValue != nullptr && *homeValue != '\0' ? homeValue : "/";
  const char* configValue = variable("XDG_CONFIG_HOME");
  const std::string config =
      configValue != nullptr && *configValue == '/' ? std::string(configValue) : home + "/.config";
  if (std::optional<std::string> entry = PicturesEntry(config + "/user-dirs.dirs", home)) {
    // xdg-user-dir names the entry even before it exists; a missing one is made on saving.
    return *entry;
  }
  if (IsFolder(home + "/Pictures")) return home + "/Pictures";
  return home;
}

std::string ScreenshotName(const std::tm& localTime, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &localTime);
  std::string name = std::string("Halvo ") + stamp;
  if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
  return name + ".png";
}

std::optional<std::string> SaveScreenshot(const ScreenshotPicture& picture,
                                          const std::string& folder, const std::tm& localTime,
                                          std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 || picture.palette.size() < 256) {
    error = "there is no picture to save yet";
    return std::nullopt;
  }
  if (!IsFolder(folder) && mkdir(folder.c_str(), 0755) != 0) {
    error = "cannot make the pictures folder " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const host::Picture png =
      host::IndexedPicture(picture.width, picture.height,
                           {picture.indices.begin(), picture.indices.end()}, picture.palette);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string path = folder + "/" + ScreenshotName(localTime, attempt);
    // O_EXCL: an existing file, or one that appears meanwhile, is never written over.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      error = "cannot create " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
      close(descriptor);
      unlink(path.c_str());
      error = "cannot write " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::string writeError;
    const bool written = host::WritePng(png, file, writeError);
    const bool flushed = std::fflush(file) == 0 && fsync(descriptor) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
      unlink(path.c_str());  // nothing half-written is left
      error = "cannot write " + path + ": " + (!written ? writeError : std::strerror(flushErrno));
      return std::nullopt;
    }
    return path;
  }
  error = "every screenshot name for this second is taken in " + folder;
  return std::nullopt;
}

}  // namespace host::window
