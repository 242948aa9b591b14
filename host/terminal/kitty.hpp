// The picture through the kitty graphics protocol: the image sent under one id again at each
// step (the terminal swaps it in place, without flicker), as an indexed PNG or as zlib-packed
// RGB, whichever is smaller. Pure logic: no terminal I/O.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/kit/picture/colour.hpp"
#include "host/terminal/sixel.hpp"
#include "screen/host.hpp"

namespace host::terminal {

// The image id and placement id the picture is shown under.
inline constexpr int kKittyImageId = 4242;

// The payload formats of the protocol that the picture uses.
enum class KittyFormat : uint8_t { Png = 100, Rgb = 24 };

// An image's bytes in one of the formats.
struct KittyPayload {
  KittyFormat format = KittyFormat::Png;
  bool compressed = false;  // zlib (o=z)
  std::string bytes;
};

// `pixels` (width x height indices) in `colours` (0-63 components) as an indexed PNG.
std::string IndexedPng(std::span<const uint8_t> pixels, int width, int height,
                       std::span<const screen::Rgb> colours);
// The PNG `png` with the colours of its palette replaced by `colours` (its indices unchanged).
void ReplacePngPalette(std::string& png, std::span<const screen::Rgb> colours);
// `pixels` in `colours` as RGB, zlib-packed.
std::string PackedRgb(std::span<const uint8_t> pixels, std::span<const screen::Rgb> colours);

// The escape sequences that show `payload` (a `width` x `height` picture) at `placement`,
// replacing what the id showed; chunked as the protocol asks, answers suppressed.
std::string KittyShow(const KittyPayload& payload, int width, int height,
                      const PixelPlacement& placement);
// Removes the picture (when the run ends or draws in cells).
std::string KittyDelete();

// Base64 of `bytes` (the protocol's payload encoding).
std::string Base64(std::string_view bytes);

}  // namespace host::terminal
