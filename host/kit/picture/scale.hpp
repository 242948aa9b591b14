// Scaling the indexed picture into 32-bit pixels through a colour lookup table, for the window
// and for the page's canvas alike. Each source pixel becomes a uniform block of the output; where
// a block edge falls inside an output pixel, that one pixel blends the two source pixels by how
// much of it each covers. So the picture is a whole-number nearest-neighbour enlargement with the
// small remainder resampled smoothly, and no source row or column is dropped or shown twice as
// often as its neighbours. A redraw converts only the blocks of the source pixels that changed;
// going back and forth between two pictures, it copies the pixels in which they differ from what
// is kept of both (redraws.hpp); a palette step recolours only the blocks of the attributes whose
// colour changed (colour_keys.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/layout.hpp"

namespace host {

// One axis of the scaling.
struct AxisMap {
  std::vector<int> source;     // per output pixel: the source pixel it starts in
  std::vector<uint16_t> next;  // per output pixel: the weight (0-256) of source + 1 in it
  bool whole = false;          // a whole-number factor: every output pixel is pure
  // Per source pixel, the first and last output pixels that read it (as the pixel they start in
  // or as the one they blend in); last < first for one that shrinking leaves out. The outputs
  // that read any of source pixels a..b are first[a]..last[b].
  std::vector<int> first, last;
};

// An axis of `sourceSize` pixels shown in `size` output pixels. Enlarging, every output pixel
// takes its colour by area from the one or two source pixels under it; shrinking, the one
// under its centre.
AxisMap MakeAxisMap(int sourceSize, int size);

// The maps for a `sourceWidth` x `sourceHeight` picture shown in `place`.
struct ScaleMap {
  Rect place;
  int sourceWidth = 0, sourceHeight = 0;
  AxisMap columns, rows;
};
ScaleMap MakeScaleMap(int sourceWidth, int sourceHeight, const Rect& place);

// Where a window's pixels are written: rows of `pitch` bytes, 32 bits a pixel with 8 bits a
// component (the blend works on the bytes, whatever their order).
struct Target {
  uint8_t* pixels = nullptr;
  int pitch = 0;
};

// Writes the whole picture `indices` (map.sourceWidth * map.sourceHeight) at map.place.
void ScaleIndexed(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                  const ScaleMap& map, const Target& target);

// Writes the outputs that read a source pixel where `indices` differs from `before` (both
// map.sourceWidth * map.sourceHeight), the rest being left as they were: what a whole conversion
// of `indices` gives when the window showed `before` with the same `lookup`. `areas` receives the
// window areas written, a few merged rectangles as a palette step writes (none when nothing
// changed).
void ScaleChanged(std::span<const uint8_t> before, std::span<const uint8_t> indices,
                  const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                  const Target& target, std::vector<Rect>& areas);

// The outputs that read a changed source pixel, found once and written: what ScaleChanged does,
// with its working space kept between calls.
class ChangedOutputs {
 public:
  // Output columns x0..x1 of row y; `from` is an output row above that shows the same source
  // row (and so the same columns), already written, or y itself when the columns are converted.
  struct OutputSpan {
    int y, x0, x1, from;
  };
  // Finds the outputs that read a source pixel where `indices` differs from `before`.
  void Find(std::span<const uint8_t> before, std::span<const uint8_t> indices, const ScaleMap& map);
  // Writes them from `indices`; `areas` as ScaleChanged gives them.
  void Write(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
             const ScaleMap& map, const Target& target, std::vector<Rect>& areas) const;
  std::vector<OutputSpan> spans;  // by row, then column, none overlapping

 private:
  std::vector<std::pair<int, int>> sourceSpans_, row_, both_;
  std::vector<std::size_t> rowSpans_;
};

}  // namespace host
