// Redraws that go back and forth between two pictures: the pixels in which they differ kept as
// each shows them, and copied from there instead of converted.
#include "host/kit/picture/redraws.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/kit/picture/scale_pixels.hpp"

namespace host {

using scaling::BandAreas;
using scaling::FillPixels;
using scaling::RowOf;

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

}  // namespace host
