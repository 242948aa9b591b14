// PNG output through libpng: the palette in 8-bit components, the indices packed to the smallest
// depth that holds them, and the pHYs chunk with the picture's aspect.
#include "host/kit/files/png.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace host {

namespace {

// The smallest PNG bit depth that holds `colours` palette indices.
int BitDepthFor(std::size_t colours) {
  // PNG palettes allow only depths of 1, 2, 4 and 8 bits, so 5 colours take 4 bits and 17 take 8.
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// Shared by OnPngError, which fills it through libpng's error pointer, and EncodePng, whose caller
// reads the message after a failure.
struct PngFailure {
  char message[200];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  // An error handler must not return to libpng; this jump lands at the setjmp in EncodePng, which
  // frees the structs.
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls, kept apart so that nothing with a destructor lives across its longjmp.
bool EncodePng(std::FILE* file, const PngImage& image, const png_color* palette, int colours,
               png_bytep* rows, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A null info is tested first, before the jump target is set. An error in a later libpng call
  // arrives here as a nonzero setjmp, with whatever was already written still in the stream.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    // An empty message means OnPngError never ran, so the info struct could not be allocated. This
    // relies on the caller passing a zeroed PngFailure.
    if (failure.message[0] == '\0')
      std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_init_io(png, file);
  const bool indexed = colours > 0;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height),
               indexed ? BitDepthFor(static_cast<std::size_t>(colours)) : 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette, colours);
  png_set_pHYs(png, info, image.pixelsPerUnitX, image.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  // The rows hold one index per byte; libpng packs them to the chosen depth, so 320 pixels in 4
  // colours become 80 bytes.
  if (indexed) png_set_packing(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<> WritePngImage(const PngImage& image, std::FILE* file) {
  const std::size_t bytesPerPixel = image.palette.empty() ? 3 : 1;
  // A negative width counts as 0 here, as it would wrap to a huge size; the next check refuses it.
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(image.width, 0)) * bytesPerPixel;
  if (image.width <= 0 || image.height <= 0 || image.palette.size() > 256 ||
      image.pixels.size() != rowBytes * static_cast<std::size_t>(image.height))
    return Error{"the picture is empty"};
  std::vector<png_color> palette;
  palette.reserve(image.palette.size());
  for (const Colour8& colour : image.palette)
    palette.push_back(png_color{colour.r, colour.g, colour.b});
  // libpng wants writable rows.
  std::vector<uint8_t> pixels(image.pixels.begin(), image.pixels.end());
  // These point into pixels, which must not be resized before EncodePng returns.
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows.push_back(pixels.data() + static_cast<std::size_t>(y) * rowBytes);
  PngFailure failure{};
  if (!EncodePng(file, image, palette.data(), static_cast<int>(palette.size()), rows.data(),
                 failure))
    return Error{std::string("the PNG encoder failed: ") + failure.message};
  return {};
}

Result<> WritePng(const Picture& picture, std::FILE* file) {
  // An empty palette must be refused here, since WritePngImage would take it to mean RGB.
  if (picture.palette.empty() || picture.palette.size() > 256) return Error{"the picture is empty"};
  std::vector<Colour8> palette(picture.palette.size());
  std::transform(picture.palette.begin(), picture.palette.end(), palette.begin(), EightBitColour);
  return WritePngImage({picture.width, picture.height, picture.pixels, palette,
                        picture.pixelsPerUnitX, picture.pixelsPerUnitY},
                       file);
}

}  // namespace host
