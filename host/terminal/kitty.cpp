// Kitty graphics: the PNG from the kit's writer (its palette swapped in place when only the
// colours moved), zlib-packed RGB, and the chunked escape sequences that carry them.
#include "host/terminal/kitty.hpp"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "host/kit/files/png.hpp"
#include "host/kit/picture/picture.hpp"

namespace host::terminal {

namespace {

// A multiple of 4, so a long payload is cut between whole base64 groups and each piece but the
// last decodes by itself.
constexpr std::size_t kChunk = 4096;  // base64 bytes an escape sequence carries at most

// Most significant byte first, as PNG stores its numbers: 00 00 03 00 gives 768. The caller makes
// sure that four bytes exist at `at`.
uint32_t ReadBig32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void WriteBig32(std::string& bytes, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
}

}  // namespace

// Returns an empty string when the stream can't be opened or the writer fails; DrawKitty then
// sends the RGB form instead.
std::string IndexedPng(std::span<const uint8_t> pixels, int width, int height,
                       std::span<const screen::Rgb> colours) {
  const Picture picture =
      IndexedPicture(width, height, std::vector<uint8_t>(pixels.begin(), pixels.end()), colours);
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return {};
  const bool written = WritePng(picture, memory).ok();
  // The stream must be closed before `buffer` and `size` are read, since only a flush or close
  // brings them up to date. The buffer is then ours to free, whether or not the write succeeded.
  std::fclose(memory);
  std::string png = written ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return png;
}

// Walks the chunks (4 bytes length, 4 type, the data, 4 checksum) to the palette and overwrites it
// in place, so the PNG keeps its size and its packed pixels. Without a PLTE chunk nothing changes.
void ReplacePngPalette(std::string& png, std::span<const screen::Rgb> colours) {
  std::size_t at = 8;  // past the signature
  while (at + 12 <= png.size()) {
    const uint32_t length = ReadBig32(png, at);
    if (png.compare(at + 4, 4, "PLTE") == 0) {
      // A PLTE of 768 bytes holds 256 entries; with fewer colours given, the remaining entries
      // keep their old bytes.
      const std::size_t entries = std::min<std::size_t>(length / 3, colours.size());
      for (std::size_t i = 0; i < entries; ++i) {
        png[at + 8 + 3 * i] = static_cast<char>(screen::EightBit(colours[i].r));
        png[at + 8 + 3 * i + 1] = static_cast<char>(screen::EightBit(colours[i].g));
        png[at + 8 + 3 * i + 2] = static_cast<char>(screen::EightBit(colours[i].b));
      }
      // The checksum covers the type and the data but not the length, hence `length + 4` from the
      // type on. It is computed after the new colours are in, as a decoder may reject a chunk
      // whose checksum is stale.
      const auto* type = reinterpret_cast<const Bytef*>(png.data() + at + 4);
      WriteBig32(png, at + 8 + length, static_cast<uint32_t>(crc32(0, type, length + 4)));
      return;
    }
    // From a 13-byte IHDR at 8, the next chunk starts at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
}

std::string PackedRgb(std::span<const uint8_t> pixels, std::span<const screen::Rgb> colours) {
  std::string rgb(pixels.size() * 3, '\0');
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const screen::Rgb colour = pixels[i] < colours.size() ? colours[pixels[i]] : screen::Rgb{};
    rgb[3 * i] = static_cast<char>(screen::EightBit(colour.r));
    rgb[3 * i + 1] = static_cast<char>(screen::EightBit(colour.g));
    rgb[3 * i + 2] = static_cast<char>(screen::EightBit(colour.b));
  }
  // `size` goes in as the worst-case room and comes out as the bytes used, which is why the string
  // is cut down afterwards.
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()),
                Z_BEST_SPEED) != Z_OK)
    return {};
  packed.resize(size);
  return packed;
}

std::string Base64(std::string_view bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t word = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) << 16) |
                          static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8) |
                          static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(word >> 18) & 63];
    out += kDigits[(word >> 12) & 63];
    out += kDigits[(word >> 6) & 63];
    out += kDigits[word & 63];
  }
  // One byte left over gives two digits and "==", two give three digits and "=": "M" (0x4D) splits
  // into 19 and 16, so "TQ==".
  if (i < bytes.size()) {
    uint32_t word = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) << 16);
    if (i + 1 < bytes.size())
      word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kDigits[(word >> 18) & 63];
    out += kDigits[(word >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(word >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string KittyShow(const KittyPayload& payload, int width, int height,
                      const PixelPlacement& placement) {
  const std::string data = Base64(payload.bytes);
  std::string out = "\x1b[" + std::to_string(placement.row + 1) + ";" +
                    std::to_string(placement.column + 1) + "H";
  std::string keys = "a=T,q=2,C=1,i=" + std::to_string(kKittyImageId) +
                     ",p=1,f=" + std::to_string(static_cast<int>(payload.format));
  // A PNG states its own dimensions, raw RGB does not.
  if (payload.format == KittyFormat::Rgb)
    keys += ",s=" + std::to_string(width) + ",v=" + std::to_string(height);
  if (payload.compressed) keys += ",o=z";
  keys += ",X=" + std::to_string(placement.left) + ",Y=" + std::to_string(placement.top);
  // The `at == 0` test sends one sequence even for an empty payload. 10000 base64 bytes go out as
  // 4096, 4096 and 1808, marked m=1, m=1, m=0, with the keys on the first alone.
  for (std::size_t at = 0; at == 0 || at < data.size(); at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) out += keys + ",";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string KittyDelete() {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kKittyImageId) + "\x1b\\";
}

}  // namespace host::terminal
