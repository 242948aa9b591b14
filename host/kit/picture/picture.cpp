// Indexed pictures of the display for the picture files: the composer's indices with the
// palette they need, their 4:3 aspect, and their enlargement to square pixels.
#include "host/kit/picture/picture.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/kit/picture/composer.hpp"

namespace host {

namespace {

constexpr int kTextColours = 16;

// The colours a picture of `display` holds however few its pixels use: all the mode shows.
int ColoursShown(const screen::Display& display) {
  if (display.mode == 0) return kTextColours;
  return screen::ModeExists(display.mode) ? screen::AttributesOf(display.mode, display.adapter) : 1;
}

}  // namespace

void DisplayAspect(int width, int height, uint32_t& perUnitX, uint32_t& perUnitY) {
  // A pixel is (4 / width) wide and (3 / height) tall; pixels per unit go the other way.
  if (width <= 0 || height <= 0) {
    perUnitX = perUnitY = 1;
    return;
  }
  const long long x = 3LL * width;
  const long long y = 4LL * height;
  const long long common = std::gcd(x, y);
  perUnitX = static_cast<uint32_t>(x / common);
  perUnitY = static_cast<uint32_t>(y / common);
}

Picture IndexedPicture(int width, int height, std::vector<uint8_t> indices,
                       std::span<const screen::Rgb> colours, int leastColours) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::move(indices);
  // (std::max_element: the browser build's standard library has no std::ranges::max_element.)
  const int highest =
      picture.pixels.empty() ? 0 : *std::max_element(picture.pixels.begin(), picture.pixels.end());
  const auto count = static_cast<std::size_t>(std::max(leastColours, highest + 1));
  picture.palette.assign(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(count, colours.size())));
  DisplayAspect(width, height, picture.pixelsPerUnitX, picture.pixelsPerUnitY);
  return picture;
}

Picture PictureOfDisplay(const screen::Display& display, const ConsoleFonts& fonts) {
  std::vector<uint8_t> indices;
  const FrameSize size = ComposeIndices(display, fonts, kStill, indices);
  return IndexedPicture(size.width, size.height, std::move(indices), display.colours,
                        ColoursShown(display));
}

Picture ScaledForDisplay(const Picture& picture, int scale) {
  Picture scaled;
  scaled.palette = picture.palette;
  scaled.width = picture.width * scale;
  scaled.height = (scaled.width * 3 + 2) / 4;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width * scaled.height));
  if (picture.width <= 0 || picture.height <= 0) return scaled;
  for (int y = 0; y < scaled.height; ++y) {
    // The source row under the centre of this row.
    const int sourceY = static_cast<int>((2LL * y + 1) * picture.height / (2LL * scaled.height));
    const uint8_t* source =
        picture.pixels.data() + static_cast<std::ptrdiff_t>(sourceY) * picture.width;
    uint8_t* target = scaled.pixels.data() + static_cast<std::ptrdiff_t>(y) * scaled.width;
    for (int x = 0; x < scaled.width; ++x) target[x] = source[x / scale];
  }
  return scaled;
}

int RowRepeats(int width, int height, int scale) {
  if (width <= 0 || height <= 0) return std::max(1, scale);
  // At 4:3 a pixel is (3 / height) / (4 / width) times as tall as it is wide.
  const double tallness = 3.0 * width / (4.0 * height);
  return std::max(1, static_cast<int>(std::lround(scale * tallness)));
}

Picture EvenlyScaled(const Picture& picture, int scale) {
  const int repeats = RowRepeats(picture.width, picture.height, scale);
  Picture scaled;
  scaled.palette = picture.palette;
  scaled.width = picture.width * scale;
  scaled.height = picture.height * repeats;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) *
                       static_cast<std::size_t>(std::max(0, scaled.height)));
  // What is left of 4:3 after the whole-number blocks, for a viewer that reads it.
  DisplayAspect(scaled.width, scaled.height, scaled.pixelsPerUnitX, scaled.pixelsPerUnitY);
  for (int y0 = 0; y0 < picture.height; ++y0) {
    const uint8_t* source = picture.pixels.data() + static_cast<std::ptrdiff_t>(y0) * picture.width;
    uint8_t* first =
        scaled.pixels.data() + static_cast<std::ptrdiff_t>(y0) * repeats * scaled.width;
    for (int x0 = 0; x0 < scaled.width; ++x0) first[x0] = source[x0 / scale];
    for (int r = 1; r < repeats; ++r)
      std::copy(first, first + scaled.width, first + static_cast<std::ptrdiff_t>(r) * scaled.width);
  }
  return scaled;
}

}  // namespace host
