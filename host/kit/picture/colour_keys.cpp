// Palette steps by colour keys: every output pixel described by the attributes it mixes, and
// a step's writes planned from the attributes whose colours changed.
#include "host/kit/picture/colour_keys.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "host/kit/picture/scale_pixels.hpp"

namespace host {

using scaling::BandAreas;
using scaling::Blend;
using scaling::FillPixels;
using scaling::RowOf;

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
