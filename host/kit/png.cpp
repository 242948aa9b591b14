// PNG output through libpng: the palette in 8-bit components, the indices packed to the smallest
// depth that holds them, and the pHYs chunk with the picture's aspect.
#include "host/kit/png.hpp"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace host {

namespace {

// The smallest PNG bit depth that holds `colours` palette indices.
int BitDepthFor(std::size_t colours) {
  // Two indices fit in one bit, four in two and sixteen in four, so 16 colours pack two pixels to
  // a byte while 17 already take a whole byte each.
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// Belongs to the caller of EncodePng, so the message outlives the jump out of libpng.
struct PngFailure {
  char message[200];
};

// libpng requires that its error handler does not return: this one copies the message, cut to 199
// characters, and jumps to the setjmp in EncodePng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

// Given no handler, libpng would print its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls, kept apart so that nothing with a destructor lives across its longjmp.
bool EncodePng(std::FILE* file, const Picture& picture, const png_color* palette, int colours,
               png_bytep* rows, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    if (failure.message[0] == '\0')
      std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height),
               BitDepthFor(static_cast<std::size_t>(colours)), PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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

bool WritePng(const Picture& picture, std::FILE* file, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 || picture.palette.empty() ||
      picture.palette.size() > 256) {
    error = "the picture is empty";
    return false;
  }
  std::vector<png_color> palette;
  for (const screen::Rgb& colour : picture.palette)
    palette.push_back(png_color{screen::EightBit(colour.r), screen::EightBit(colour.g),
                                screen::EightBit(colour.b)});
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(picture.height));
  std::vector<uint8_t> pixels = picture.pixels;  // libpng wants writable rows
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(pixels.data() + static_cast<std::ptrdiff_t>(y) * picture.width);
  PngFailure failure{};
  if (!EncodePng(file, picture, palette.data(), static_cast<int>(palette.size()), rows.data(),
                 failure)) {
    error = std::string("the PNG encoder failed: ") + failure.message;
    return false;
  }
  return true;
}

}  // namespace host
