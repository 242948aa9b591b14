// Indexed pictures of the display: graphics pages as they are, text screens drawn with the
// console font, enlargement to square pixels, and PNG output through libpng.
#include "host/kit/picture.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <numeric>


namespace host {

namespace {

// Rows of a character in a graphics mode, by the mode's height (as the machine lays its grid).
int GraphicsCharacterHeight(int height) {
  if (height >= 480) return 16;
  if (height >= 348) return 14;
  return 8;
}

// Draws `character` with its cell's top-left at (x, y): set dots in `foreground`, the others
// in `background` unless that is negative (then they are left as they are).
void DrawCharacter(Picture& picture, const TextFont& font, int x, int y, CellSize cell,
                   uint8_t character, uint8_t foreground, int background) {
  for (int row = 0; row < cell.height; ++row) {
    const int py = y + row;
    if (py < 0 || py >= picture.height) continue;
    for (int column = 0; column < cell.width; ++column) {
      const int px = x + column;
      if (px < 0 || px >= picture.width) continue;
      uint8_t& pixel = picture.pixels[static_cast<std::size_t>(py * picture.width + px)];
      if (font.Pixel(character, column, row, cell.width)) {
        pixel = foreground;
      } else if (background >= 0) {
        pixel = static_cast<uint8_t>(background);
      }
    }
  }
}

// The colour a text cell's foreground shows in a still picture: blinking colours in their on
// phase.
uint8_t TextForeground(uint8_t foreground) { return static_cast<uint8_t>(foreground & 0x0F); }

Picture TextPicture(const screen::Display& display, const ConsoleFonts& fonts) {
  const CellSize cell = TextCellSize(display.adapter, display.textRows);
  const TextFont& font = fonts.OfHeight(cell.height);
  Picture picture;
  picture.width = display.textColumns * cell.width;
  // 43 rows of 8 dots leave the last 6 of the 350 lines blank.
  picture.height = std::max(display.textRows * cell.height, display.textRows == 43 ? 350 : 0);
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
  picture.palette.assign(display.colours.begin(), display.colours.begin() + 16);
  for (int r = 0; r < display.textRows; ++r) {
    for (int c = 0; c < display.textColumns; ++c) {
      const auto index = static_cast<std::size_t>(r * display.textColumns + c);
      if (index >= display.text.size()) break;
      const screen::TextCell& text = display.text[index];
      DrawCharacter(picture, font, c * cell.width, r * cell.height, cell, text.character,
                    TextForeground(text.foreground), text.background & 0x07);
    }
  }
  DisplayAspect(picture.width, picture.height, picture.pixelsPerUnitX, picture.pixelsPerUnitY);
  return picture;
}

Picture GraphicsPicture(const screen::Display& display, const ConsoleFonts& fonts) {
  Picture picture;
  picture.width = display.width;
  picture.height = display.height;
  picture.pixels.assign(display.pixels.begin(), display.pixels.end());
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height), 0);
  int count = screen::AttributesOf(display.mode, display.adapter);
  for (const uint8_t pixel : picture.pixels) count = std::max(count, pixel + 1);
  picture.palette.assign(display.colours.begin(), display.colours.begin() + count);
  // Characters written on a graphics screen: their dots over the picture.
  const CellSize cell{8, GraphicsCharacterHeight(display.height)};
  const TextFont& font = fonts.OfHeight(cell.height);
  for (int r = 0; r < display.textRows; ++r) {
    for (int c = 0; c < display.textColumns; ++c) {
      const auto index = static_cast<std::size_t>(r * display.textColumns + c);
      if (index >= display.text.size()) break;
      const screen::TextCell& text = display.text[index];
      if (text.character == ' ' || text.character == 0) continue;
      const auto foreground = static_cast<uint8_t>(std::min<int>(text.foreground, count - 1));
      DrawCharacter(picture, font, c * cell.width, r * cell.height, cell, text.character, foreground,
                    -1);
    }
  }
  DisplayAspect(picture.width, picture.height, picture.pixelsPerUnitX, picture.pixelsPerUnitY);
  return picture;
}

// The smallest PNG bit depth that holds `colours` palette indices.
int BitDepthFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

struct PngFailure {
  char message[200];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls, kept apart so that nothing with a destructor lives across its longjmp.
bool EncodePng(std::FILE* file, const Picture& picture, const png_color* palette, int colours,
               png_bytep* rows, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    if (failure.message[0] == '\0') std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               BitDepthFor(static_cast<std::size_t>(colours)), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colours);
  png_set_pHYs(png, info, picture.pixelsPerUnitX, picture.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_set_packing(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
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

Picture PictureOfDisplay(const screen::Display& display, const ConsoleFonts& fonts) {
  return display.mode == 0 ? TextPicture(display, fonts) : GraphicsPicture(display, fonts);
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
    const uint8_t* source = picture.pixels.data() + static_cast<std::ptrdiff_t>(sourceY) * picture.width;
    uint8_t* target = scaled.pixels.data() + static_cast<std::ptrdiff_t>(y) * scaled.width;
    for (int x = 0; x < scaled.width; ++x) target[x] = source[x / scale];
  }
  return scaled;
}

bool WritePng(const Picture& picture, std::FILE* file, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 || picture.palette.empty() ||
      picture.palette.size() > 256) {
    error = "the picture is empty";
    return false;
  }
  std::vector<png_color> palette;
  for (const screen::Rgb& colour : picture.palette)
    palette.push_back(png_color{EightBit(colour.r), EightBit(colour.g), EightBit(colour.b)});
  std::vector<png_bytep> rows;
  std::vector<uint8_t> pixels = picture.pixels;  // libpng wants writable rows
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(pixels.data() + static_cast<std::ptrdiff_t>(y) * picture.width);
  PngFailure failure{};
  if (!EncodePng(file, picture, palette.data(), static_cast<int>(palette.size()), rows.data(), failure)) {
    error = std::string("the PNG encoder failed: ") + failure.message;
    return false;
  }
  return true;
}

}  // namespace host
