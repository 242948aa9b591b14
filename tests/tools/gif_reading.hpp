// Reads a GIF back with giflib for the capture tests: every frame's pixels, colour table and
// delay, and whether the file loops.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Decodes the whole file through giflib, then copies what the tests compare into plain vectors, so
// the result outlives the giflib handle. Pixels stay as colour indices, to be looked up in the
// same frame's palette. A file that fails to open or decode gives nullopt, never a partial image.
struct Rgb8 {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct GifImage {
  int width = 0, height = 0;
  int aspectByte = 0;
  bool loops = false;
  struct DisplayCopy {
    std::vector<uint8_t> pixels;
    std::vector<Rgb8> palette;  // the local table, or the global one
    int delay = 0;
  };
  std::vector<DisplayCopy> frames;
};

inline std::optional<GifImage> ReadGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  GifImage image;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  image.aspectByte = gif->AspectByte;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GifImage::DisplayCopy frame;
    // One index byte per pixel, sized by the frame's own rectangle, which can be smaller than the
    // screen.
    frame.pixels.assign(saved.RasterBits,
                        saved.RasterBits + saved.ImageDesc.Width * saved.ImageDesc.Height);
    const ColorMapObject* map =
        saved.ImageDesc.ColorMap != nullptr ? saved.ImageDesc.ColorMap : gif->SColorMap;
    // With neither a local nor a global table, the palette stays empty.
    for (int c = 0; map != nullptr && c < map->ColorCount; ++c)
      frame.palette.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
    GraphicsControlBlock control{};
    // Hundredths of a second; a frame without a graphics control block keeps 0.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
    // Stops one short because the loop data sits in the block after the name.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = saved.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& loop = saved.ExtensionBlocks[e + 1];
        // Bytes 1, 0, 0 mean repeat forever; a finite count such as 1, 3, 0 gives false.
        image.loops =
            loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    image.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return image;
}

}  // namespace testing_support
