// The picture in real pixels on a terminal: where it goes (the window's scaling on the terminal's
// pixels, from a cell's corner), its indices scaled to that size, and the sixel encoder that
// sends the pixels a palette step changed and nothing else. Pure logic: no terminal I/O.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/cli/options.hpp"
#include "host/kit/picture/colour.hpp"

namespace host::terminal {

// The most pixels a picture on the terminal has a side, and in all: what a terminal reports past
// the first is not believed, and a larger text area gets the picture at the most in its middle,
// so that no picture's buffers (its indices, its sixel or kitty bytes) grow past a few tens of MB.
inline constexpr int kMostPictureSide = 16384;
inline constexpr int64_t kMostPicturePixels = int64_t{2048} * 1536;

// The terminal's text area and the size of one cell, in cells and pixels.
struct PixelGeometry {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
  int maxWidth = 0, maxHeight = 0;  // the largest image the terminal draws; 0: no limit
};

// Where a picture lies: its image starts at a cell's corner (0-based), the picture `left` and
// `top` pixels into it, `width` x `height` pixels.
struct PixelPlacement {
  int column = 0, row = 0;
  int left = 0, top = 0;
  int width = 0, height = 0;
  friend bool operator==(const PixelPlacement&, const PixelPlacement&) = default;
};

// The place of a `sourceWidth` x `sourceHeight` picture on the terminal, centred and scaled as
// the window does, kept off the last row (an image reaching it would scroll the screen) and
// within the terminal's largest image and the most pixels; empty when nothing fits.
PixelPlacement PlacePixels(int sourceWidth, int sourceHeight, const PixelGeometry& geometry,
                           Scaling scaling);

// `indices` (width x height) at `outWidth` x `outHeight`: each pixel the attribute most seen
// among the ones it covers, so that thin lines survive a smaller picture.
std::vector<uint8_t> ScaleIndices(std::span<const uint8_t> indices, int width, int height,
                                  int outWidth, int outHeight);

// What of a picture a sixel image sends: every pixel (both empty), the pixels `pixels` marks
// (one mark a pixel: a redrawn picture), or the pixels whose attribute `attributes` marks (a
// palette step: the attributes as the terminal shows them, some of their colours moved).
struct SixelSend {
  std::span<const uint8_t> pixels;
  const std::array<bool, 256>* attributes = nullptr;
};

// The sixel encoder, keeping its working memory and its output between images, so that a step
// allocates nothing, and every attribute's rows of the last picture sent whole or by attribute,
// so that a palette step of the same pixels only writes the rows it sends.
class SixelEncoder {
 public:
  // A sixel image: `pixels` (width x height indices) `left` and `top` pixels into the image,
  // those `send` names drawn in `colours`, the rest left as the terminal shows them (the
  // background is transparent). At most `registers` colours go into one image; more are drawn
  // as further images, each after `position` (the cursor's move to the image's corner) again.
  // Empty when there is nothing to send; valid until the next call.
  std::string_view Encode(std::span<const uint8_t> pixels, int width, int height, int left, int top,
                          const std::array<Colour8, 256>& colours, SixelSend send, int registers,
                          std::string_view position);

 private:
  // The pixels of an image and their place in it.
  struct Picture {
    const uint8_t* pixels;
    int width, height, left, top;
  };
  // A stretch of columns of one attribute's sixels in a band, the same in each.
  struct Run {
    int start, end;
    uint8_t dots;
  };
  // One attribute's sixels of a band as written (`size` bytes of the text from `start`).
  struct Row {
    uint16_t attribute;
    uint32_t start, size;
  };
  // Each band's rows, in the order their attributes are met: band b's are rows
  // [firstRow[b], firstRow[b + 1]).
  struct BandRows {
    std::vector<uint32_t> firstRow;
    std::vector<Row> rows;
    std::string text;  // its first textSize bytes
    std::size_t textSize = 0;
  };
  // The rows of the pixels `target` keeps: target[marked][attribute] is a pixel's attribute, or
  // not sent (`marked`: its mark is not zero, always without marks).
  void FindRows(const Picture& picture, const uint8_t* marks,
                const std::array<std::array<uint16_t, 256>, 2>& target, BandRows& found);
  // The images of the rows `found` whose attribute `sent` marks (every one when null).
  std::string_view Emit(const BandRows& found, const std::array<bool, 256>* sent,
                        const Picture& picture, const std::array<Colour8, 256>& colours,
                        int registers, std::string_view position);

  std::vector<int> changes_;                // the columns where the band changes
  std::array<std::vector<Run>, 256> runs_;  // each attribute's runs in the band
  std::vector<uint8_t> present_;            // the attributes met in the band, in order
  // The last picture encoded whole or by attribute, and every attribute's rows in it.
  std::vector<uint8_t> shown_;
  int shownWidth_ = 0, shownHeight_ = 0, shownLeft_ = 0, shownTop_ = 0;
  BandRows picture_;
  BandRows marked_;                    // the rows of an image sent by marks
  std::array<int16_t, 256> slotOf_{};  // each attribute's colour register; -1: not sent
  std::vector<uint8_t> order_;         // the attributes sent, by register
  std::string out_;
};

// One image as SixelEncoder::Encode makes it, `send` marking the pixels (every one when empty).
std::string EncodeSixel(std::span<const uint8_t> pixels, int width, int height, int left, int top,
                        const std::array<Colour8, 256>& colours, std::span<const uint8_t> send,
                        int registers, std::string_view position);

// The attributes whose colour a palette step moved (`colours` against `shownColours`); `any`:
// whether there is one.
std::array<bool, 256> MovedAttributes(const std::array<Colour8, 256>& colours,
                                      const std::array<Colour8, 256>& shownColours, bool& any);

// The pixels a step must send: those whose colour differs from what the terminal shows (the
// colour of `shownIndices` in `shownColours`); nothing when no pixel changed.
std::vector<uint8_t> ChangedPixels(std::span<const uint8_t> indices,
                                   const std::array<Colour8, 256>& colours,
                                   std::span<const uint8_t> shownIndices,
                                   const std::array<Colour8, 256>& shownColours, bool& any);

// A sixel colour component, 0-100 percent, from an 8-bit one.
int SixelPercent(uint8_t component);

}  // namespace host::terminal
