// Scaling the indexed picture into 32-bit window pixels through a colour lookup table. Each
// source pixel becomes a uniform block of the output; where a block edge falls inside an output
// pixel, that one pixel blends the two source pixels by how much of it each covers. So the
// picture is a whole-number nearest-neighbour enlargement with the small remainder resampled
// smoothly, and no source row or column is dropped or shown twice as often as its neighbours.
// A palette step recolours only the blocks of the attributes whose colour changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/window/layout.hpp"

namespace host::window {

// One axis of the scaling.
struct AxisMap {
  std::vector<int> source;       // per output pixel: the source pixel it starts in
  std::vector<uint16_t> next;    // per output pixel: the weight (0-256) of source + 1 in it
  // Per source pixel: the output pixels it reaches (inclusive). Shrinking skips some source
  // pixels; theirs are the first output after them and the last before them (last < first).
  std::vector<int> first, last;
  bool whole = false;            // a whole-number factor: every output pixel is pure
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

// Where each attribute's pixels are, as runs along the source rows, to recolour only them.
class AttributeRuns {
 public:
  // Rebuilds the runs from the picture (width * height indices).
  void Build(std::span<const uint8_t> indices, int width, int height);
  // Rewrites the output of every run whose attribute `changed` marks, and its blended edges;
  // returns the area of the window written (empty when nothing was).
  Rect Recolour(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                const std::array<bool, 256>& changed, const ScaleMap& map, const Target& target) const;

 private:
  struct Run {
    uint16_t row, firstColumn, lastColumn;
  };
  std::array<std::vector<Run>, 256> runs_;
};

}  // namespace host::window
