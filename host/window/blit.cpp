// The scaled conversion from colour indices to window pixels, whole and by changed attributes.
#include "host/window/blit.hpp"

#include <algorithm>
#include <cstring>

namespace host::window {

namespace {

constexpr int kWeightOne = 256;

// `a` and `b` mixed, `weight` of 256 parts `b`, each 8-bit component on its own.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t evens = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t odds = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return evens | odds;
}

uint32_t* RowOf(const Target& target, const Rect& place, int y) {
  return reinterpret_cast<uint32_t*>(target.pixels + static_cast<std::ptrdiff_t>(place.y + y) * target.pitch +
                                     static_cast<std::ptrdiff_t>(place.x) * 4);
}

// One source row's colours along the output columns x0..x1.
inline uint32_t ColumnColour(const uint8_t* in, const std::array<uint32_t, 256>& lookup, const AxisMap& columns,
                             int x) {
  const auto i = static_cast<std::size_t>(x);
  const int column = columns.source[i];
  const uint32_t left = lookup[in[column]];
  const uint16_t weight = columns.next[i];
  return weight == 0 ? left : Blend(left, lookup[in[column + 1]], weight);
}

// Writes output rows y0..y1 and columns x0..x1 (inclusive, within the place).
void ConvertArea(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                 const Target& target, int x0, int x1, int y0, int y1) {
  const AxisMap& columns = map.columns;
  const AxisMap& rows = map.rows;
  const auto span = static_cast<std::size_t>(x1 - x0 + 1) * sizeof(uint32_t);
  int pureRow = -1;  // the source row of the last unblended output row written
  const uint32_t* pureOut = nullptr;
  for (int y = y0; y <= y1; ++y) {
    const auto j = static_cast<std::size_t>(y);
    const int sourceRow = rows.source[j];
    const uint16_t rowWeight = rows.next[j];
    const uint8_t* in = indices.data() + static_cast<std::size_t>(sourceRow) * map.sourceWidth;
    uint32_t* out = RowOf(target, map.place, y);
    if (rowWeight == 0 && sourceRow == pureRow) {
      std::memcpy(out + x0, pureOut + x0, span);  // the row above shows the same source row
      continue;
    }
    if (rowWeight == 0) {
      pureRow = sourceRow;
      pureOut = out;
      if (columns.whole) {
        for (int x = x0; x <= x1; ++x) out[x] = lookup[in[columns.source[static_cast<std::size_t>(x)]]];
      } else {
        for (int x = x0; x <= x1; ++x) out[x] = ColumnColour(in, lookup, columns, x);
      }
    } else {
      const uint8_t* below = in + map.sourceWidth;
      for (int x = x0; x <= x1; ++x)
        out[x] = Blend(ColumnColour(in, lookup, columns, x), ColumnColour(below, lookup, columns, x), rowWeight);
    }
  }
}

}  // namespace

AxisMap MakeAxisMap(int sourceSize, int size) {
  AxisMap map;
  if (sourceSize <= 0 || size <= 0) return map;
  const auto outputs = static_cast<std::size_t>(size);
  map.source.resize(outputs);
  map.next.assign(outputs, 0);
  map.whole = size % sourceSize == 0;
  const int64_t s = sourceSize, d = size;
  for (int64_t x = 0; x < d; ++x) {
    auto& source = map.source[static_cast<std::size_t>(x)];
    if (d < s) {
      source = static_cast<int>(((2 * x + 1) * s) / (2 * d));  // the one under its centre
      continue;
    }
    // Output pixel x covers source [x * s / d, (x + 1) * s / d): one pixel, or the end of one
    // and the start of the next.
    const int64_t left = (x * s) / d;
    source = static_cast<int>(left);
    const int64_t over = (x + 1) * s - (left + 1) * d;  // in 1/d of a source pixel
    if (over <= 0 || left + 1 >= s) continue;
    const auto weight = static_cast<int>((over * kWeightOne + s / 2) / s);
    if (weight >= kWeightOne) source = static_cast<int>(left + 1);
    else if (weight > 0) map.next[static_cast<std::size_t>(x)] = static_cast<uint16_t>(weight);
  }
  map.first.assign(static_cast<std::size_t>(sourceSize), size);
  map.last.assign(static_cast<std::size_t>(sourceSize), -1);
  for (int x = 0; x < size; ++x) {
    const auto i = static_cast<std::size_t>(x);
    const int sources[2] = {map.source[i], map.next[i] != 0 ? map.source[i] + 1 : map.source[i]};
    for (int source : sources) {
      auto s2 = static_cast<std::size_t>(source);
      map.first[s2] = std::min(map.first[s2], x);
      map.last[s2] = std::max(map.last[s2], x);
    }
  }
  // Shrinking skips some source pixels: theirs are the outputs after (first) and before (last)
  // them, so that a run of source pixels still finds the outputs it reaches.
  for (int x = sourceSize - 2; x >= 0; --x) {
    auto i = static_cast<std::size_t>(x);
    if (map.last[i] < 0) map.first[i] = map.first[i + 1];
  }
  int before = -1;
  for (std::size_t i = 0; i < map.last.size(); ++i) {
    if (map.last[i] < 0) map.last[i] = before;
    before = map.last[i];
  }
  return map;
}

ScaleMap MakeScaleMap(int sourceWidth, int sourceHeight, const Rect& place) {
  ScaleMap map;
  map.place = place;
  map.sourceWidth = sourceWidth;
  map.sourceHeight = sourceHeight;
  if (place.width <= 0 || place.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return map;
  map.columns = MakeAxisMap(sourceWidth, place.width);
  map.rows = MakeAxisMap(sourceHeight, place.height);
  return map;
}

void ScaleIndexed(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                  const ScaleMap& map, const Target& target) {
  if (map.rows.source.empty() || indices.size() < static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight)
    return;
  ConvertArea(indices, lookup, map, target, 0, map.place.width - 1, 0, map.place.height - 1);
}

void AttributeRuns::Build(std::span<const uint8_t> indices, int width, int height) {
  for (std::vector<Run>& runs : runs_) runs.clear();
  if (width <= 0 || height <= 0 || indices.size() < static_cast<std::size_t>(width) * height) return;
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = indices.data() + static_cast<std::size_t>(row) * width;
    int start = 0;
    for (int column = 1; column <= width; ++column) {
      if (column < width && in[column] == in[start]) continue;
      runs_[in[start]].push_back({static_cast<uint16_t>(row), static_cast<uint16_t>(start),
                                  static_cast<uint16_t>(column - 1)});
      start = column;
    }
  }
}

Rect AttributeRuns::Recolour(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                             const std::array<bool, 256>& changed, const ScaleMap& map,
                             const Target& target) const {
  if (map.rows.source.empty() || indices.size() < static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight)
    return {};
  int left = map.place.width, right = -1, top = map.place.height, bottom = -1;
  const bool whole = map.columns.whole && map.rows.whole;
  for (std::size_t attribute = 0; attribute < runs_.size(); ++attribute) {
    if (!changed[attribute]) continue;
    const uint32_t colour = lookup[attribute];
    for (const Run& run : runs_[attribute]) {
      const int x0 = map.columns.first[run.firstColumn], x1 = map.columns.last[run.lastColumn];
      const int y0 = map.rows.first[run.row], y1 = map.rows.last[run.row];
      if (x1 < x0 || y1 < y0) continue;  // shrunk away
      if (whole) {
        // Whole-number scales: the run's block is its own colour throughout.
        for (int y = y0; y <= y1; ++y) std::fill(RowOf(target, map.place, y) + x0, RowOf(target, map.place, y) + x1 + 1, colour);
      } else {
        ConvertArea(indices, lookup, map, target, x0, x1, y0, y1);
      }
      left = std::min(left, x0);
      right = std::max(right, x1);
      top = std::min(top, y0);
      bottom = std::max(bottom, y1);
    }
  }
  if (right < left) return {};
  return {map.place.x + left, map.place.y + top, right - left + 1, bottom - top + 1};
}

}  // namespace host::window
