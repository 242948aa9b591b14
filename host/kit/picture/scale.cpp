// The scaled conversion from colour indices to window or canvas pixels, whole and by changed
// attributes.
#include "host/kit/picture/scale.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace host {

namespace {

constexpr int kWeightOne = 256;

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

uint32_t* RowOf(const Target& target, const Rect& place, int y) {
  return reinterpret_cast<uint32_t*>(target.pixels +
                                     static_cast<std::ptrdiff_t>(place.y + y) * target.pitch +
                                     static_cast<std::ptrdiff_t>(place.x) * 4);
}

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

// The areas pushed to the window: bands of about this many rows, split where more than this many
// columns in them are left alone (fewer, larger areas cost the window system less than many).
constexpr int kBandRows = 32;
constexpr int kWidestGapInArea = 48;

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

namespace {

// What the X server spends on pushing an area, in the pixels it copies in the same time (measured
// under Xvfb: about 1 us a request and 0.25 us a row, against 0.75 ns a pixel).
constexpr int kAreaCostInPixels = 1300;
constexpr int kRowCostInPixels = 330;
// Equal pixels at most this many between two kept stretches of a row are kept with them.
constexpr int kWidestGapInKept = 8;

bool SameIndices(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

// Areas that hold every span of `spans` (by row, then column): per band of rows, the spans
// merged where the columns between them cost the X server less to copy than another area's rows,
// each area only as tall as its spans reach. The band's height is the one whose areas cost least.
struct SpanRect {
  int y, x0, x1;
};
void CoverSpans(const std::vector<SpanRect>& spans, const Rect& place, std::vector<Rect>& areas) {
  areas.clear();
  if (spans.empty()) return;
  std::vector<SpanRect> band;
  const auto cover = [&](int rows, int gap, std::vector<Rect>* out) {
    int64_t cost = 0;
    for (std::size_t s = 0; s < spans.size();) {
      const int top = spans[s].y - spans[s].y % rows;
      band.clear();
      for (; s < spans.size() && spans[s].y < top + rows; ++s) band.push_back(spans[s]);
      std::sort(band.begin(), band.end(),
                [](const SpanRect& a, const SpanRect& b) { return a.x0 < b.x0; });
      SpanRect area = band[0];
      int bottom = area.y;
      const auto close = [&] {
        cost += int64_t{area.x1 - area.x0 + 1 + kRowCostInPixels} * (bottom - area.y + 1) +
                kAreaCostInPixels;
        if (out != nullptr)
          out->push_back(
              {place.x + area.x0, place.y + area.y, area.x1 - area.x0 + 1, bottom - area.y + 1});
      };
      for (std::size_t i = 1; i < band.size(); ++i) {
        const SpanRect& next = band[i];
        if (next.x0 <= area.x1 + gap + 1) {
          area.x1 = std::max(area.x1, next.x1);
          area.y = std::min(area.y, next.y);
          bottom = std::max(bottom, next.y);
          continue;
        }
        close();
        area = next;
        bottom = next.y;
      }
      close();
    }
    return cost;
  };
  // Merging two areas of a band saves an area and the rows of one; a gap wider than that costs
  // more to copy than it saves.
  const auto gapFor = [](int rows) { return kAreaCostInPixels / rows + kRowCostInPixels; };
  int best = 1;
  int64_t least = std::numeric_limits<int64_t>::max();
  for (const int rows : {1, 2, 4, 8, 16, 32, 64}) {
    const int64_t cost = cover(rows, gapFor(rows), nullptr);
    if (cost < least) {
      least = cost;
      best = rows;
    }
  }
  cover(best, gapFor(best), &areas);
}

}  // namespace

void Redraws::Showing(std::span<const uint8_t> indices) {
  earlier_.clear();
  showing_ = !havePair_                      ? Shows::Other
             : SameIndices(indices, first_)  ? Shows::First
             : SameIndices(indices, second_) ? Shows::Second
                                             : Shows::Other;
  if (showing_ == Shows::Other) shown_.assign(indices.begin(), indices.end());
}

std::span<const uint8_t> Redraws::shown() const {
  return showing_ == Shows::First ? first_ : showing_ == Shows::Second ? second_ : shown_;
}

void Redraws::Draw(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                   const ScaleMap& map, const Target& target, std::vector<Rect>& areas) {
  copied_ = false;
  areas.clear();
  const std::size_t count = static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight;
  if (map.rows.source.empty() || map.columns.source.empty() || indices.size() < count ||
      shown().size() < count) {
    Showing(indices);  // nothing shows the picture to change
    return;
  }
  const Conversion conversion{lookup, map.place, map.sourceWidth, map.sourceHeight};
  if (conversion.lookup != conversion_.lookup || !(conversion.place == conversion_.place) ||
      conversion.sourceWidth != conversion_.sourceWidth ||
      conversion.sourceHeight != conversion_.sourceHeight) {
    havePair_ = havePair_ && PairHolds(conversion);
    conversion_ = conversion;
    earlier_.clear();
  }
  if (havePair_ && showing_ != Shows::Other) {
    const bool forth = showing_ == Shows::First;
    if (SameIndices(indices, forth ? second_ : first_)) {
      CopyKept(forth ? secondPixels_ : firstPixels_, map, target);
      areas.assign(keptAreas_.begin(), keptAreas_.end());
      showing_ = forth ? Shows::Second : Shows::First;
      copied_ = true;
      return;
    }
  }
  // The picture shown, which the next draw may return to.
  if (showing_ == Shows::Other) was_.swap(shown_);
  else was_.assign(shown().begin(), shown().end());
  // Back on one of the pair from another picture: converted, and the pair serves again. Back on
  // the picture before the last: the two become the pair.
  const Shows pairs = !havePair_                      ? Shows::Other
                      : SameIndices(indices, first_)  ? Shows::First
                      : SameIndices(indices, second_) ? Shows::Second
                                                      : Shows::Other;
  if (pairs == Shows::Other && !earlier_.empty() && SameIndices(indices, earlier_) &&
      !SameIndices(was_, earlier_)) {
    Keep(was_, indices, lookup, map, target);
    areas.assign(keptAreas_.begin(), keptAreas_.end());
    showing_ = Shows::Second;
  } else {
    outputs_.Find(was_, indices, map);
    outputs_.Write(indices, lookup, map, target, areas);
    if (pairs == Shows::Other) shown_.assign(indices.begin(), indices.end());
    showing_ = pairs;
  }
  earlier_.swap(was_);
}

bool Redraws::PairHolds(const Conversion& conversion) const {
  if (!(conversion.place == conversion_.place) ||
      conversion.sourceWidth != conversion_.sourceWidth ||
      conversion.sourceHeight != conversion_.sourceHeight)
    return false;
  for (std::size_t a = 0; a < pairShows_.size(); ++a)
    if (pairShows_[a] && conversion.lookup[a] != conversion_.lookup[a]) return false;
  return true;
}

void Redraws::Keep(std::span<const uint8_t> before, std::span<const uint8_t> indices,
                   const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                   const Target& target) {
  havePair_ = false;
  outputs_.Find(before, indices, map);
  // The spans as the window shows `before`, then converted to show `indices`.
  before_.clear();
  for (const auto& span : outputs_.spans) {
    const uint32_t* row = RowOf(target, map.place, span.y);
    before_.insert(before_.end(), row + span.x0, row + span.x1 + 1);
  }
  outputs_.Write(indices, lookup, map, target, written_);
  // Kept: only the stretches where the two differ, with the short equal gaps between them.
  kept_.clear();
  firstPixels_.clear();
  secondPixels_.clear();
  std::vector<SpanRect> rects;
  std::size_t at = 0;
  for (const auto& span : outputs_.spans) {
    const uint32_t* was = before_.data() + at;
    const uint32_t* now = RowOf(target, map.place, span.y);
    at += static_cast<std::size_t>(span.x1 - span.x0 + 1);
    for (int x = span.x0; x <= span.x1; ++x) {
      if (was[x - span.x0] == now[x]) continue;
      int end = x;  // the last differing pixel of the stretch
      for (int next = x + 1; next <= span.x1 && next <= end + kWidestGapInKept + 1; ++next)
        if (was[next - span.x0] != now[next]) end = next;
      kept_.push_back({span.y, x, end, firstPixels_.size()});
      firstPixels_.insert(firstPixels_.end(), was + (x - span.x0), was + (end - span.x0) + 1);
      secondPixels_.insert(secondPixels_.end(), now + x, now + end + 1);
      rects.push_back({span.y, x, end});
      x = end;
    }
  }
  CoverSpans(rects, map.place, keptAreas_);
  first_.assign(before.begin(), before.end());
  second_.assign(indices.begin(), indices.end());
  pairShows_.fill(false);
  for (const uint8_t index : first_) pairShows_[index] = true;
  for (const uint8_t index : second_) pairShows_[index] = true;
  havePair_ = true;
  ++pairVersion_;
}

void Redraws::CopyKept(const std::vector<uint32_t>& pixels, const ScaleMap& map,
                       const Target& target) const {
  // The spans are short and scattered over a window's worth of memory the caches no longer hold:
  // the lines of the spans a little ahead are asked for while these are copied, so that their
  // misses overlap instead of coming one after the other.
  constexpr std::size_t kAhead = 16;
  const std::size_t count = kept_.size();
  for (std::size_t s = 0; s < count; ++s) {
    if (s + kAhead < count) {
      const KeptSpan& later = kept_[s + kAhead];
      const uint32_t* row = RowOf(target, map.place, later.y);
      __builtin_prefetch(row + later.x0, 1);
      __builtin_prefetch(row + later.x1, 1);
    }
    const KeptSpan& span = kept_[s];
    std::memcpy(RowOf(target, map.place, span.y) + span.x0, pixels.data() + span.at,
                static_cast<std::size_t>(span.x1 - span.x0 + 1) * sizeof(uint32_t));
  }
}

uint32_t MixColour(const Mix& mix, const std::array<uint32_t, 256>& lookup) {
  const auto along = [&](uint8_t left, uint8_t right) {
    return mix.columnWeight == 0 ? lookup[left]
                                 : Blend(lookup[left], lookup[right], mix.columnWeight);
  };
  const uint32_t top = along(mix.topLeft, mix.topRight);
  return mix.rowWeight == 0 ? top
                            : Blend(top, along(mix.bottomLeft, mix.bottomRight), mix.rowWeight);
}

namespace {

// Pure runs at least this wide are filled; narrower ones are gathered with the mixes beside them.
constexpr int kShortestFill = 8;
// Unchanged runs at most this wide inside a gathered stretch are rewritten rather than skipped.
constexpr int kWidestGapInGather = 4;
constexpr std::size_t kNone = ~std::size_t{0};

// A mix in its plainest form: blends of equal colours are dropped (a blend of a colour with
// itself is that colour, exactly), so that a mix of one attribute is the pure attribute.
Mix Plainest(Mix mix) {
  if (mix.columnWeight == 0) {
    mix.topRight = mix.topLeft;
    mix.bottomRight = mix.bottomLeft;
  }
  if (mix.rowWeight == 0) {
    mix.bottomLeft = mix.topLeft;
    mix.bottomRight = mix.topRight;
  }
  if (mix.topLeft == mix.topRight && mix.bottomLeft == mix.bottomRight) {
    mix.columnWeight = 0;
  }
  if (mix.topLeft == mix.bottomLeft && mix.topRight == mix.bottomRight) {
    mix.rowWeight = 0;
    mix.bottomLeft = mix.topLeft;
    mix.bottomRight = mix.topRight;
  }
  return mix;
}

uint64_t Packed(const Mix& mix) {
  return uint64_t{mix.topLeft} | uint64_t{mix.topRight} << 8 | uint64_t{mix.bottomLeft} << 16 |
         uint64_t{mix.bottomRight} << 24 | uint64_t{mix.columnWeight} << 32 |
         uint64_t{mix.rowWeight} << 40;
}

}  // namespace

void ColourKeys::Build(std::span<const uint8_t> indices, const ScaleMap& map) {
  *this = ColourKeys{};
  place_ = map.place;
  if (map.rows.source.empty() || map.columns.source.empty() ||
      indices.size() < static_cast<std::size_t>(map.sourceWidth) * map.sourceHeight)
    return;
  const AxisMap& columns = map.columns;
  const AxisMap& rows = map.rows;
  const int width = map.place.width;
  std::unordered_map<uint64_t, uint32_t> mixIndex;
  std::vector<uint32_t> keys(static_cast<std::size_t>(width)), previous;
  for (int y = 0; y < map.place.height; ++y) {
    const auto j = static_cast<std::size_t>(y);
    const int sourceRow = rows.source[j];
    const uint16_t rowWeight = rows.next[j];
    if (y > 0 && rowWeight == 0 && rows.next[j - 1] == 0 && rows.source[j - 1] == sourceRow) {
      groups_.back().y1 = y;  // the same source row again
      continue;
    }
    const uint8_t* in = indices.data() + static_cast<std::size_t>(sourceRow) * map.sourceWidth;
    const uint8_t* below = rowWeight == 0 ? in : in + map.sourceWidth;
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const int column = columns.source[i];
      const uint16_t columnWeight = columns.next[i];
      const int right = columnWeight == 0 ? column : column + 1;
      const Mix mix =
          Plainest({in[column], in[right], below[column], below[right],
                    static_cast<uint8_t>(columnWeight), static_cast<uint8_t>(rowWeight)});
      if (mix.columnWeight == 0 && mix.rowWeight == 0) {
        keys[i] = mix.topLeft;
        continue;
      }
      const auto [at, added] =
          mixIndex.try_emplace(Packed(mix), static_cast<uint32_t>(mixes_.size()));
      if (added) mixes_.push_back(mix);
      keys[i] = 256 + at->second;
    }
    if (!groups_.empty() && keys == previous) {
      groups_.back().y1 = y;  // a blended row between equal ones
      continue;
    }
    Group group{y, y, static_cast<uint32_t>(runs_.size()), 0};
    for (int x = 0; x < width;) {
      int end = x + 1;
      while (end < width &&
             keys[static_cast<std::size_t>(end)] == keys[static_cast<std::size_t>(x)])
        ++end;
      runs_.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(end - 1),
                       keys[static_cast<std::size_t>(x)]});
      x = end;
    }
    group.runCount = static_cast<uint32_t>(runs_.size()) - group.firstRun;
    groups_.push_back(group);
    std::swap(keys, previous);
    keys.resize(static_cast<std::size_t>(width));
  }
  colours_.assign(256 + mixes_.size(), 0);
  mixPlanned_.assign(mixes_.size(), false);
}

bool ColourKeys::Involved(uint32_t key) const {
  return key < 256 ? planned_[key] : mixPlanned_[key - 256];
}

void ColourKeys::Plan() {
  ops_.clear();
  planRows_.clear();
  gatherKeys_.clear();
  plannedMixes_.clear();
  planAreas_.clear();
  for (std::size_t m = 0; m < mixes_.size(); ++m) {
    const Mix& mix = mixes_[m];
    mixPlanned_[m] = planned_[mix.topLeft] || planned_[mix.topRight] || planned_[mix.bottomLeft] ||
                     planned_[mix.bottomRight];
    if (mixPlanned_[m]) plannedMixes_.push_back(static_cast<uint32_t>(m));
  }
  // The areas: per band of rows, the written columns merged where they nearly meet.
  BandAreas bands(place_, planAreas_);
  for (const Group& group : groups_) {
    const std::size_t firstWrite = ops_.size();
    std::size_t gather = kNone;  // the gathered stretch still open
    for (uint32_t r = group.firstRun; r < group.firstRun + group.runCount; ++r) {
      const Run& run = runs_[r];
      const int width = run.x1 - run.x0 + 1;
      const bool pure = run.key < 256;
      if (!Involved(run.key)) {
        if (gather != kNone && width <= kWidestGapInGather) {
          gatherKeys_.insert(gatherKeys_.end(), static_cast<std::size_t>(width), run.key);
          ops_[gather].x1 = run.x1;
        } else {
          gather = kNone;
        }
        continue;
      }
      if (pure && width >= kShortestFill) {
        ops_.push_back({run.x0, run.x1, run.key, false});
        gather = kNone;
        continue;
      }
      if (gather == kNone) {
        gather = ops_.size();
        ops_.push_back({run.x0, run.x1, static_cast<uint32_t>(gatherKeys_.size()), true});
      }
      gatherKeys_.insert(gatherKeys_.end(), static_cast<std::size_t>(width), run.key);
      ops_[gather].x1 = run.x1;
    }
    if (ops_.size() == firstWrite) continue;
    planRows_.push_back({group.y0, group.y1, static_cast<uint32_t>(firstWrite),
                         static_cast<uint32_t>(ops_.size() - firstWrite)});
    bands.Rows(group.y0, group.y1);
    for (std::size_t w = firstWrite; w < ops_.size(); ++w) bands.Span(ops_[w].x0, ops_[w].x1);
  }
  bands.Close();
  havePlan_ = true;
}

void ColourKeys::Recolour(const std::array<uint32_t, 256>& lookup,
                          const std::array<bool, 256>& changed, const Target& target,
                          std::vector<Rect>& areas) {
  areas.clear();
  if (groups_.empty()) return;
  bool any = false, covered = havePlan_;
  for (std::size_t a = 0; a < changed.size(); ++a) {
    // An attribute whose colour moved since the last step, under a whole conversion between
    // them, has changed for the keys too.
    if (!changed[a] && !(havePlan_ && lookup[a] != colours_[a])) continue;
    any = true;
    if (!planned_[a]) covered = false;
    planned_[a] = true;
  }
  if (!any) return;
  // A plan for more attributes than changed rewrites some pixels with the colours they have.
  std::copy(lookup.begin(), lookup.end(), colours_.begin());
  if (!covered) {
    // Gathered stretches also rewrite a few pixels of mixes outside the plan: every mix's
    // colour is brought up to date here, and those outside the plan keep theirs until it grows.
    Plan();
    for (std::size_t m = 0; m < mixes_.size(); ++m)
      colours_[256 + m] = MixColour(mixes_[m], lookup);
  } else {
    for (const uint32_t m : plannedMixes_) colours_[256 + m] = MixColour(mixes_[m], lookup);
  }
  const uint32_t* colours = colours_.data();
  for (const PlannedRows& rows : planRows_) {
    const Write* writes = ops_.data() + rows.firstWrite;
    uint32_t* first = RowOf(target, place_, rows.y0);
    for (uint32_t w = 0; w < rows.count; ++w) {
      const Write& write = writes[w];
      if (write.gather) {
        const uint32_t* keys = gatherKeys_.data() + write.key;
        for (int x = write.x0; x <= write.x1; ++x) first[x] = colours[*keys++];
      } else {
        FillPixels(first + write.x0, static_cast<std::size_t>(write.x1 - write.x0 + 1),
                   colours[write.key]);
      }
    }
    // The rows below show the same: fills again, gathers copied from the first row.
    for (int y = rows.y0 + 1; y <= rows.y1; ++y) {
      uint32_t* out = RowOf(target, place_, y);
      for (uint32_t w = 0; w < rows.count; ++w) {
        const Write& write = writes[w];
        const auto count = static_cast<std::size_t>(write.x1 - write.x0 + 1);
        if (write.gather) std::memcpy(out + write.x0, first + write.x0, count * sizeof(uint32_t));
        else FillPixels(out + write.x0, count, colours[write.key]);
      }
    }
  }
  areas.assign(planAreas_.begin(), planAreas_.end());
}

}  // namespace host
