// The scaled conversion from colour indices to window or canvas pixels: the maps of the two
// axes, the whole picture, and the outputs that read changed source pixels.
#include "host/kit/picture/scale.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "host/kit/picture/scale_pixels.hpp"

namespace host {

using scaling::BandAreas;
using scaling::Blend;
using scaling::kWeightOne;
using scaling::RowOf;

namespace {

// One source row's colours along the output columns x0..x1.
inline uint32_t ColumnColour(const uint8_t* in, const std::array<uint32_t, 256>& lookup,
                             const AxisMap& columns, int x) {
  const auto i = static_cast<std::size_t>(x);
  const int column = columns.source[i];
  const uint32_t left = lookup[in[column]];
  const uint16_t weight = columns.next[i];
  return weight == 0 ? left : Blend(left, lookup[in[column + 1]], weight);
}

// Writes output rows y0..y1 and columns x0..x1 (inclusive, within the place).
void ConvertArea(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                 const ScaleMap& map, const Target& target, int x0, int x1, int y0, int y1) {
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
        for (int x = x0; x <= x1; ++x)
          out[x] = lookup[in[columns.source[static_cast<std::size_t>(x)]]];
      } else {
        for (int x = x0; x <= x1; ++x) out[x] = ColumnColour(in, lookup, columns, x);
      }
    } else {
      const uint8_t* below = in + map.sourceWidth;
      for (int x = x0; x <= x1; ++x)
        out[x] = Blend(ColumnColour(in, lookup, columns, x),
                       ColumnColour(below, lookup, columns, x), rowWeight);
    }
  }
}

// Unchanged output pixels at most this many between two changed stretches of a row are
// converted with them: one call instead of two, to the same result.
constexpr int kWidestGapInConversion = 4;

// Adds output columns x0..x1 to `spans` (ordered by x0, a row's from rowStart on), joining the
// last one when near.
void AddSpan(std::vector<std::pair<int, int>>& spans, std::size_t rowStart, int x0, int x1) {
  if (spans.size() > rowStart && x0 <= spans.back().second + kWidestGapInConversion + 1)
    spans.back().second = std::max(spans.back().second, x1);
  else spans.emplace_back(x0, x1);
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
  const auto sources = static_cast<std::size_t>(sourceSize);
  map.first.assign(sources, size);
  map.last.assign(sources, -1);
  for (int x = 0; x < size; ++x) {
    const auto i = static_cast<std::size_t>(x);
    const int from = map.source[i], to = map.next[i] > 0 ? from + 1 : from;
    for (int c = from; c <= to; ++c) {
      const auto j = static_cast<std::size_t>(c);
      map.first[j] = std::min(map.first[j], x);
      map.last[j] = std::max(map.last[j], x);
    }
  }
  // A source pixel no output reads takes the reach of its neighbours, so that a..b maps to the
  // outputs of the pixels read between them (and to none when none is).
  for (std::size_t c = sources - 1; c-- > 0;)
    if (map.first[c] == size) map.first[c] = map.first[c + 1];
  for (std::size_t c = 1; c < sources; ++c)
    if (map.last[c] < 0) map.last[c] = map.last[c - 1];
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
  if (map.rows.source.empty() ||
      indices.size() < static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight)
    return;
  ConvertArea(indices, lookup, map, target, 0, map.place.width - 1, 0, map.place.height - 1);
}

void ScaleChanged(std::span<const uint8_t> before, std::span<const uint8_t> indices,
                  const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                  const Target& target, std::vector<Rect>& areas) {
  ChangedOutputs outputs;
  outputs.Find(before, indices, map);
  outputs.Write(indices, lookup, map, target, areas);
}

void ChangedOutputs::Find(std::span<const uint8_t> before, std::span<const uint8_t> indices,
                          const ScaleMap& map) {
  spans.clear();
  const std::size_t count = static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight;
  if (map.rows.source.empty() || map.columns.source.empty() || indices.size() < count ||
      before.size() < count)
    return;
  const int width = map.sourceWidth, height = map.sourceHeight;
  // Per source row, the output columns that read its changed pixels: sourceSpans_[rowSpans_[r]
  // .. rowSpans_[r + 1]).
  sourceSpans_.clear();
  rowSpans_.assign(static_cast<std::size_t>(height) + 1, 0);
  for (int r = 0; r < height; ++r) {
    const std::size_t rowStart = sourceSpans_.size();
    rowSpans_[static_cast<std::size_t>(r)] = rowStart;
    const uint8_t* was = before.data() + static_cast<std::size_t>(r) * width;
    const uint8_t* now = indices.data() + static_cast<std::size_t>(r) * width;
    if (std::memcmp(was, now, static_cast<std::size_t>(width)) == 0) continue;
    for (int c = 0; c < width; ++c) {
      // Eight equal pixels at a time past the unchanged stretches.
      while (c + 8 <= width && std::memcmp(was + c, now + c, 8) == 0) c += 8;
      if (c >= width) break;
      if (was[c] == now[c]) continue;
      int end = c;
      while (end + 1 < width && was[end + 1] != now[end + 1]) ++end;
      const int x0 = map.columns.first[static_cast<std::size_t>(c)];
      const int x1 = map.columns.last[static_cast<std::size_t>(end)];
      if (x0 <= x1) AddSpan(sourceSpans_, rowStart, x0, x1);
      c = end;
    }
  }
  rowSpans_[static_cast<std::size_t>(height)] = sourceSpans_.size();

  // Per output row, the spans of the one or two source rows it reads; a row that shows the same
  // source row as the one above copies it.
  int pureRow = -1, pureY = -1;  // the source row of the last unblended output row, and where
  const auto spansOf = [&](int r) {
    const std::size_t from = rowSpans_[static_cast<std::size_t>(r)];
    return std::span(sourceSpans_).subspan(from, rowSpans_[static_cast<std::size_t>(r) + 1] - from);
  };
  for (int y = 0; y < map.place.height; ++y) {
    const auto j = static_cast<std::size_t>(y);
    const int sourceRow = map.rows.source[j];
    const bool blended = map.rows.next[j] != 0;
    const int from = !blended && sourceRow == pureRow ? pureY : y;
    if (blended) {
      const auto upper = spansOf(sourceRow), lower = spansOf(sourceRow + 1);
      both_.clear();
      std::merge(upper.begin(), upper.end(), lower.begin(), lower.end(), std::back_inserter(both_));
      row_.clear();
      for (const auto& [x0, x1] : both_) AddSpan(row_, 0, x0, x1);
      for (const auto& [x0, x1] : row_) spans.push_back({y, x0, x1, from});
    } else {
      for (const auto& [x0, x1] : spansOf(sourceRow)) spans.push_back({y, x0, x1, from});
      pureRow = sourceRow;
      pureY = from;
    }
  }
}

void ChangedOutputs::Write(std::span<const uint8_t> indices,
                           const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                           const Target& target, std::vector<Rect>& areas) const {
  areas.clear();
  if (spans.empty()) return;
  BandAreas bands(map.place, areas);
  int y = -1;
  bool bandBegins = false;
  uint32_t* out = nullptr;
  for (const OutputSpan& span : spans) {
    if (span.y != y) {
      y = span.y;
      bandBegins = bands.Rows(y, y);
      out = RowOf(target, map.place, y);
    }
    const bool repeat = span.from != span.y;
    // A repeated row writes the columns of the one above, marked already in the same band.
    if (!repeat || bandBegins) bands.Span(span.x0, span.x1);
    if (repeat) {
      std::memcpy(out + span.x0, RowOf(target, map.place, span.from) + span.x0,
                  static_cast<std::size_t>(span.x1 - span.x0 + 1) * 4);
    } else {
      ConvertArea(indices, lookup, map, target, span.x0, span.x1, y, y);
    }
  }
  bands.Close();
}

}  // namespace host
