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
#include "host/kit/files/png.hpp"
#include "host/kit/picture/scale.hpp"

namespace host::window {

namespace {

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
bool WriteScaledPng(const std::vector<uint32_t>& pixels, const FrameSize& size, std::FILE* file,
                    std::string& error) {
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
  return WritePngImage({size.width, size.height, bytes, palette, 1, 1}, file, error);
}

// Renames `from` to `to` unless `to` exists (errno EEXIST then); by a hard link where the file
// system cannot rename so.
bool PutInPlace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// Writes the PNG into `folder` under the first free name: its path, or nothing with `error`
// and `failure` (the errno of a file that could not be made) set. It is written beside under a
// hidden name and linked into place whole: a viewer watching the folder never sees it half
// written, and an existing file, or one that appears meanwhile, is never written over.
std::optional<std::string> WriteInto(const std::string& folder, const std::vector<uint32_t>& pixels,
                                     const FrameSize& size, const std::tm& localTime,
                                     std::string& error, int& failure) {
  failure = 0;
  std::string temporary = folder + "/.halvo-screenshot-XXXXXX";
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    failure = errno;
    error = "cannot create a file in " + Shown(folder) + ": " + ErrorText(failure);
    return std::nullopt;
  }
  // mkostemp makes the file private; a picture is for sharing, as the umask allows.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0644 & ~mask);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    error = "cannot write in " + Shown(folder) + ": " + ErrorText(errno);
    close(descriptor);
    unlink(temporary.c_str());
    return std::nullopt;
  }
  std::string writeError;
  const bool written = WriteScaledPng(pixels, size, file, writeError);
  const bool flushed = std::fflush(file) == 0 && fsync(descriptor) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    unlink(temporary.c_str());  // nothing half-written is left
    error =
        "cannot write in " + Shown(folder) + ": " + (!written ? writeError : ErrorText(flushErrno));
    return std::nullopt;
  }
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string path = folder + "/" + ScreenshotName(localTime, attempt);
    if (PutInPlace(temporary, path)) return path;
    if (errno == EEXIST) continue;
    error = "cannot create " + Shown(path) + ": " + ErrorText(errno);
    unlink(temporary.c_str());
    return std::nullopt;
  }
  unlink(temporary.c_str());
  error = "every screenshot name for this second is taken in " + Shown(folder);
  return std::nullopt;
}

// Why `folder` cannot take screenshots, after making it if it is missing; empty when it can.
std::string Unusable(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode) ? "" : "the pictures folder " + Shown(folder) + " is not a folder";
  if (mkdir(folder.c_str(), 0755) == 0) return "";
  return "the pictures folder " + Shown(folder) + " cannot be made: " + ErrorText(errno);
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

std::optional<SavedScreenshot> SaveScreenshot(const ScreenshotPicture& picture,
                                              const std::optional<std::string>& folder,
                                              const std::string& workingFolder,
                                              const std::tm& localTime, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 || picture.colours == nullptr ||
      picture.indices.size() < static_cast<std::size_t>(picture.width) * picture.height) {
    error = "there is no picture to save yet";
    return std::nullopt;
  }
  const FrameSize size = ScreenshotSize(picture.width, picture.height);
  const std::vector<uint32_t> pixels = ScaledPixels(picture, size);
  std::string why = folder ? Unusable(*folder) : "HOME is not set";
  int failure = 0;
  if (why.empty()) {
    if (std::optional<std::string> path =
            WriteInto(*folder, pixels, size, localTime, error, failure))
      return SavedScreenshot{*path, ""};
    // A folder that cannot be written to is no pictures folder either; any other fault is.
    if (failure != EACCES && failure != EROFS && failure != EPERM) return std::nullopt;
    why = "the pictures folder " + Shown(*folder) + " cannot be written: " + ErrorText(failure);
  }
  if (std::optional<std::string> path =
          WriteInto(workingFolder, pixels, size, localTime, error, failure))
    return SavedScreenshot{*path, "in the working folder: " + why};
  error += " (" + why + "; set XDG_PICTURES_DIR to a folder you can write to)";
  return std::nullopt;
}

}  // namespace host::window
