// Screenshots of the window as PNG files of the picture as shown, in the pictures folder.
#include "host/window/screenshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "host/kit/cli/quote.hpp"
#include "host/kit/files/output_file.hpp"
#include "host/kit/files/png.hpp"
#include "host/kit/picture/scale.hpp"

namespace host::window {

namespace {

constexpr int kNameAttempts = 100;  // the names one second may give: halvo-TIME.png, -2 ... -100

// The C library's words for a failure, as a message shows outside text.
std::string ErrorText(int error) { return Shown(std::strerror(error)); }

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
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (value.empty() || value.front() != '/') continue;
    return value;
  }
  return std::nullopt;
}

// The picture scaled as the window scales it, one 0x00RRGGBB value a pixel.
std::vector<uint32_t> ScaledPixels(const ScreenshotPicture& picture, const FrameSize& size) {
  std::array<uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    const Colour8 colour = (*picture.colours)[i];
    lookup[i] = uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
  }
  std::vector<uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
  const ScaleMap map = MakeScaleMap(picture.width, picture.height, {0, 0, size.width, size.height});
  ScaleIndexed(picture.indices, lookup, map,
               {reinterpret_cast<uint8_t*>(pixels.data()), size.width * 4});
  return pixels;
}

// The picture's pixels as indices into `palette` (sorted), when at most 256 colours show.
bool Indexed(const std::vector<uint32_t>& pixels, std::vector<uint32_t>& palette,
             std::vector<uint8_t>& indices) {
  std::unordered_map<uint32_t, uint8_t> index;
  for (const uint32_t pixel : pixels) {
    if (index.try_emplace(pixel, 0).second && index.size() > 256) return false;
  }
  palette.clear();
  for (const auto& entry : index) palette.push_back(entry.first);
  std::sort(palette.begin(), palette.end());
  for (std::size_t i = 0; i < palette.size(); ++i) index[palette[i]] = static_cast<uint8_t>(i);
  indices.resize(pixels.size());
  std::transform(pixels.begin(), pixels.end(), indices.begin(),
                 [&](uint32_t pixel) { return index[pixel]; });
  return true;
}

// Writes the scaled picture to `file`: indexed where at most 256 colours show, else RGB.
Result<> WriteScaledPng(const std::vector<uint32_t>& pixels, const FrameSize& size,
                        std::FILE* file) {
  std::vector<uint32_t> colours;
  std::vector<uint8_t> bytes;
  std::vector<Colour8> palette;
  const auto colour8 = [](uint32_t colour) {
    return Colour8{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                   static_cast<uint8_t>(colour)};
  };
  if (Indexed(pixels, colours, bytes)) {
    palette.resize(colours.size());
    std::transform(colours.begin(), colours.end(), palette.begin(), colour8);
  } else {
    bytes.resize(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const Colour8 colour = colour8(pixels[i]);
      bytes[3 * i] = colour.r;
      bytes[3 * i + 1] = colour.g;
      bytes[3 * i + 2] = colour.b;
    }
  }
  // Square pixels: the picture is already at 4:3.
  return WritePngImage({size.width, size.height, bytes, palette, 1, 1}, file);
}

// Writes the PNG into `folder` under the first free name, and returns its path. It is written
// as an output file that takes only a name nothing has: whole, so that a viewer watching the
// folder never sees it half written, and never over an existing file or one that appears
// meanwhile.
Result<std::string> WriteInto(const std::string& folder, const std::vector<uint32_t>& pixels,
                              const FrameSize& size, const std::tm& localTime) {
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    OutputFile file(folder + "/" + ScreenshotName(localTime, attempt), OutputFile::Existing::Keep);
    Result<> written = file.Open();
    if (written) written = file.Complete(WriteScaledPng(pixels, size, file.stream()));
    if (written) return file.path();
    if (!file.taken()) return Error{written.error()};
  }
  return Error{"every screenshot name for this second is taken in " + Shown(folder)};
}

// Why `folder` cannot take screenshots, after making it if it is missing; empty when it can. A
// folder that cannot be written to is no pictures folder either; any other fault is told.
std::string Unusable(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    if (mkdir(folder.c_str(), 0755) == 0) return "";
    return "the pictures folder " + Shown(folder) + " cannot be made: " + ErrorText(errno);
  }
  if (!S_ISDIR(info.st_mode)) return "the pictures folder " + Shown(folder) + " is not a folder";
  const int denied = faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 ? errno : 0;
  if (denied == EACCES || denied == EROFS || denied == EPERM)
    return "the pictures folder " + Shown(folder) + " cannot be written: " + ErrorText(denied);
  return "";
}

}  // namespace

std::optional<std::string> PicturesFolder(const std::function<const char*(const char*)>& variable) {
  const auto value = [&](const char* name) {
    const char* found = variable(name);
    return std::string(found != nullptr ? found : "");
  };
  // An absolute folder named for this run wins over the settings file.
  if (const std::string named = value("XDG_PICTURES_DIR"); !named.empty() && named.front() == '/')
    return named;
  const std::string home = value("HOME");
  const std::string configHome = value("XDG_CONFIG_HOME");
  const std::string config = !configHome.empty() && configHome.front() == '/' ? configHome
                             : home.empty()                                   ? ""
                                                                              : home + "/.config";
  if (!config.empty()) {
    // xdg-user-dir names the entry even before it exists; a missing one is made on saving.
    if (std::optional<std::string> entry = PicturesEntry(config + "/user-dirs.dirs", home))
      return entry;
  }
  if (home.empty()) return std::nullopt;
  if (IsFolder(home + "/Pictures")) return home + "/Pictures";
  return home;
}

std::string ScreenshotName(const std::tm& localTime, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &localTime);
  std::string name = std::string("halvo-") + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".png";
}

FrameSize ScreenshotSize(int width, int height) {
  const auto fits = [](int size, int source) { return size == source || size >= 2 * source; };
  int multiple = 1;
  while (!(fits(640 * multiple, width) && fits(480 * multiple, height))) ++multiple;
  return {640 * multiple, 480 * multiple};
}

Result<SavedScreenshot> SaveScreenshot(const ScreenshotPicture& picture,
                                       const std::optional<std::string>& folder,
                                       const std::string& workingFolder, const std::tm& localTime) {
  if (picture.width <= 0 || picture.height <= 0 || picture.colours == nullptr ||
      picture.indices.size() < static_cast<std::size_t>(picture.width) * picture.height)
    return Error{"there is no picture to save yet"};
  const FrameSize size = ScreenshotSize(picture.width, picture.height);
  const std::vector<uint32_t> pixels = ScaledPixels(picture, size);
  std::string why = folder ? Unusable(*folder) : "HOME is not set";
  if (why.empty()) {
    Result<std::string> path = WriteInto(*folder, pixels, size, localTime);
    if (!path) return Error{path.error()};
    return SavedScreenshot{*path, ""};
  }
  Result<std::string> path = WriteInto(workingFolder, pixels, size, localTime);
  if (path) return SavedScreenshot{*path, "in the working folder: " + why};
  return Error{path.error() + " (" + why + "; set XDG_PICTURES_DIR to a folder you can write to)"};
}

}  // namespace host::window
