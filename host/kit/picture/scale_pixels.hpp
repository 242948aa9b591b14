// The pixel writing the scaling's three engines share (the whole and changed conversion in
// scale.cpp, the back-and-forth redraws in redraws.cpp, the palette steps in colour_keys.cpp):
// blending two colours, filling a run, a row of the window, and gathering written columns into
// window areas. Internal to host/kit/picture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"

namespace host::scaling {

inline constexpr int kWeightOne = 256;

// `a` and `b` mixed, `weight` of 256 parts `b`, each 8-bit component on its own.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t evens =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t odds =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return evens | odds;
}

// Writes `count` pixels of `colour` from `out` on, sixteen bytes a store (a fixed-size copy is
// one store, where the plain loop is written a pixel at a time unless the compiler vectorises).
inline void FillPixels(uint32_t* out, std::size_t count, uint32_t colour) {
  const uint32_t block[4] = {colour, colour, colour, colour};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::memcpy(out + i, block, sizeof block);
    std::memcpy(out + i + 4, block, sizeof block);
  }
  for (; i < count; ++i) out[i] = colour;
}

inline uint32_t* RowOf(const Target& target, const Rect& place, int y) {
  return reinterpret_cast<uint32_t*>(target.pixels +
                                     static_cast<std::ptrdiff_t>(place.y + y) * target.pitch +
                                     static_cast<std::ptrdiff_t>(place.x) * 4);
}

// The areas pushed to the window: bands of about this many rows, split where more than this many
// columns in them are left alone (fewer, larger areas cost the window system less than many).
inline constexpr int kBandRows = 32;
inline constexpr int kWidestGapInArea = 48;

// Gathers the columns written in rows of the picture into a few window areas: the columns a band
// writes are marked, and the marked runs merged where they nearly meet.
class BandAreas {
 public:
  BandAreas(const Rect& place, std::vector<Rect>& areas)
      : place_(place), areas_(areas), marks_(static_cast<std::size_t>(std::max(place.width, 0))) {}
  BandAreas(const BandAreas&) = delete;
  BandAreas& operator=(const BandAreas&) = delete;
  // Rows y0..y1 (below those before) are written: Span gives their columns. True when they begin
  // a band (whose columns are none so far).
  bool Rows(int y0, int y1) {
    if (open_ && y1 - top_ >= kBandRows) Close();
    const bool begins = !open_;
    if (begins) top_ = y0;
    bottom_ = y1;
    return begins;
  }
  void Span(int x0, int x1) {
    std::memset(marks_.data() + x0, 1, static_cast<std::size_t>(x1 - x0 + 1));
    open_ = true;
    left_ = std::min(left_, x0);
    right_ = std::max(right_, x1);
  }
  // Ends the band open.
  void Close() {
    if (!open_) return;
    int start = left_, end = left_;  // the area being gathered, and its last marked column
    for (int x = left_ + 1; x <= right_ + 1; ++x) {
      if (x <= right_ && marks_[static_cast<std::size_t>(x)] == 0) continue;
      if (x <= right_ && x - end <= kWidestGapInArea) {
        end = x;
        continue;
      }
      areas_.push_back({place_.x + start, place_.y + top_, end - start + 1, bottom_ - top_ + 1});
      start = end = x;
    }
    std::fill(marks_.begin() + left_, marks_.begin() + right_ + 1, uint8_t{0});
    open_ = false;
    left_ = std::numeric_limits<int>::max();
    right_ = -1;
  }

 private:
  Rect place_;
  std::vector<Rect>& areas_;
  std::vector<uint8_t> marks_;  // per column of the place: written in the band open
  bool open_ = false;
  int top_ = 0, bottom_ = 0;
  int left_ = std::numeric_limits<int>::max(), right_ = -1;
};

}  // namespace host::scaling
