// Reading the console font files (gzip-compressed or plain) from the system's font folder.
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/kit/cli/quote.hpp"
#include "host/kit/picture/font.hpp"

namespace host {

namespace {

constexpr std::size_t kLargestFontFile = 4 << 20;

}  // namespace

std::optional<PsfFont> ReadPsfFile(const std::string& path, std::string& error) {
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    const int cause = errno;
    error = "cannot open the console font " + Shown(path) + " (" +
            (cause != 0 ? Shown(std::strerror(cause)) : "out of memory") + "). " +
            std::string(kMissingFontAdvice);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 16384> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0 &&
         bytes.size() < kLargestFontFile)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  int zlibError = Z_OK;
  const std::string readError = got < 0 ? gzerror(file, &zlibError) : "";
  gzclose(file);
  if (got < 0) {
    error = "cannot read the console font " + Shown(path) + " (" + Shown(readError) +
            "); reinstall it with apt-get install --reinstall console-setup-linux";
    return std::nullopt;
  }
  std::string why;
  std::optional<PsfFont> font = ParsePsf(bytes, why);
  if (!font)
    error = "cannot use the console font " + Shown(path) + ": " + why +
            "; reinstall it with apt-get install --reinstall console-setup-linux";
  return font;
}

std::string ConsoleFontPath(int height, std::string_view directory) {
  return std::string(directory) + "/Lat15-VGA" + std::to_string(height) + ".psf.gz";
}

std::optional<TextFont> LoadTextFont(int height, std::string& error, std::string_view directory) {
  if (height != 8 && height != 14 && height != 16) {
    error = "there is no console font with cells " + std::to_string(height) +
            " rows high (8, 14 and 16 exist)";
    return std::nullopt;
  }
  std::optional<PsfFont> font = ReadPsfFile(ConsoleFontPath(height, directory), error);
  if (!font) return std::nullopt;
  return MapCp437(*font);
}

std::optional<ConsoleFonts> LoadConsoleFonts(std::string& error, std::string_view directory) {
  ConsoleFonts fonts;
  for (auto [height, font] :
       {std::pair{8, &fonts.rows8}, {14, &fonts.rows14}, {16, &fonts.rows16}}) {
    std::optional<TextFont> loaded = LoadTextFont(height, error, directory);
    if (!loaded) return std::nullopt;
    *font = std::move(*loaded);
  }
  return fonts;
}

}  // namespace host
