// Reading the console font files (gzip-compressed or plain) from the system's font folder.
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/kit/cli/quote.hpp"
#include "host/kit/picture/font.hpp"

namespace host {

namespace {

// Counts decompressed bytes, 4 MiB of them, so a small gzip file that expands enormously can't
// fill memory.
constexpr std::size_t kLargestFontFile = 4 << 20;

}  // namespace

Result<PsfFont> ReadPsfFile(const std::string& path) {
  // zlib leaves errno alone when gzopen fails for lack of memory, so clearing it first lets zero
  // mean that below, not some earlier call's error.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    const int cause = errno;
    return Error{"cannot open the console font " + Shown(path) + " (" +
                 (cause != 0 ? Shown(std::strerror(cause)) : "out of memory") + "). " +
                 std::string(kMissingFontAdvice)};
  }
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 16384> chunk{};
  int got = 0;
  // gzread passes uncompressed files through unchanged, so plain fonts take this path too. The
  // size is tested before each append, so reaching the limit ends the loop with `got` positive,
  // which is not a read error.
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0 &&
         bytes.size() < kLargestFontFile)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  int zlibError = Z_OK;
  // Copied into a string because gzerror's text belongs to `file` and dies with gzclose.
  const std::string readError = got < 0 ? gzerror(file, &zlibError) : "";
  gzclose(file);
  if (got < 0)
    return Error{"cannot read the console font " + Shown(path) + " (" + Shown(readError) +
                 "); reinstall it with apt-get install --reinstall console-setup-linux"};
  Result<PsfFont> font = ParsePsf(bytes);
  if (!font)
    return Error{"cannot use the console font " + Shown(path) + ": " + font.error() +
                 "; reinstall it with apt-get install --reinstall console-setup-linux"};
  return font;
}

// Height 14 in directory "/f" gives "/f/Lat15-VGA14.psf.gz".
std::string ConsoleFontPath(int height, std::string_view directory) {
  return std::string(directory) + "/Lat15-VGA" + std::to_string(height) + ".psf.gz";
}

Result<TextFont> LoadTextFont(int height, std::string_view directory) {
  if (height != 8 && height != 14 && height != 16)
    return Error{"there is no console font with cells " + std::to_string(height) +
                 " rows high (8, 14 and 16 exist)"};
  Result<PsfFont> font = ReadPsfFile(ConsoleFontPath(height, directory));
  if (!font) return Error{font.error()};
  return MapCp437(*font);
}

Result<ConsoleFonts> LoadConsoleFonts(std::string_view directory) {
  ConsoleFonts fonts;
  // Each pair points into `fonts`, so loading fills it in place; the first height that fails ends
  // the loop and no partial set is returned.
  for (auto [height, font] :
       {std::pair{8, &fonts.rows8}, {14, &fonts.rows14}, {16, &fonts.rows16}}) {
    Result<TextFont> loaded = LoadTextFont(height, directory);
    if (!loaded) return Error{loaded.error()};
    *font = std::move(*loaded);
  }
  return fonts;
}

}  // namespace host
