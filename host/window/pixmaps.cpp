// The pair of pictures kept on the X server: when it is taken there, what its clip holds, and
// which picture the window and the surface show.
#include "host/window/pixmaps.hpp"

#include <algorithm>

#include "host/window/x11.hpp"

namespace host::window {

namespace {

// What one rectangle more in the clip costs the server, in pixels copied: measured on Xvfb, whose
// copy works through the clip a rectangle at a time, each with the same overhead.
constexpr int64_t kRectangleCost = 100;

bool Same(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

void DifferingAreas(const uint32_t* first, const uint32_t* second, int width, int height, int rows,
                    int gap, std::vector<Rect>& areas) {
  areas.clear();
  std::vector<bool> differs(static_cast<std::size_t>(width));
  std::vector<std::pair<int, int>> block, band;  // stretches x0..x1
  int bandTop = 0;
  const auto closeBand = [&](int y) {
    for (const auto& [x0, x1] : band) areas.push_back({x0, bandTop, x1 - x0 + 1, y - bandTop});
  };
  for (int top = 0; top < height; top += rows) {
    const int bottom = std::min(height, top + rows);
    std::fill(differs.begin(), differs.end(), false);
    for (int y = top; y < bottom; ++y) {
      const uint32_t* a = first + static_cast<std::size_t>(y) * width;
      const uint32_t* b = second + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x)
        if (a[x] != b[x]) differs[x] = true;
    }
    block.clear();
    for (int x = 0; x < width; ++x) {
      if (!differs[x]) continue;
      if (!block.empty() && x - block.back().second - 1 <= gap) block.back().second = x;
      else block.emplace_back(x, x);
    }
    if (block == band) continue;
    closeBand(top);
    band.swap(block);
    bandTop = top;
  }
  closeBand(height);
}

void ClipAreas(const uint32_t* first, const uint32_t* second, int width, int height,
               std::vector<Rect>& areas) {
  std::vector<Rect> tried;
  int64_t least = -1;
  for (const int rows : {1, 2, 4, 8, 16, 32, 64}) {
    // Two stretches are joined when the pixels between them cost less than a rectangle.
    DifferingAreas(first, second, width, height, rows, static_cast<int>(kRectangleCost / rows),
                   tried);
    int64_t cost = 0;
    for (const Rect& area : tried)
      cost += kRectangleCost + static_cast<int64_t>(area.width) * area.height;
    if (least < 0 || cost < least) {
      least = cost;
      areas.swap(tried);
    }
  }
}

ServerPair::~ServerPair() { Drop(); }

void ServerPair::Drawn(bool copied, std::span<const uint8_t> indices,
                       const std::array<uint32_t, 256>& lookup, const ScaleMap& map) {
  if (!copied) {
    lastCopied_ = false;
    return;
  }
  if (!lastCopied_ || Same(candidate_, indices)) {
    candidate_.assign(indices.begin(), indices.end());
    lastCopied_ = true;
    return;
  }
  lastCopied_ = false;
  pictures_[0].swap(candidate_);
  pictures_[1].assign(indices.begin(), indices.end());
  lookup_ = lookup;
  if (!Keep(map)) return;
  surfaceHolds_ = shows_ = 1;
  pairShows_.fill(false);
  for (const auto& picture : pictures_)
    for (const uint8_t index : picture) pairShows_[index] = true;
  active_ = true;
}

// Converts both pictures and puts them on the server with the clip of where they differ.
bool ServerPair::Keep(const ScaleMap& map) {
  ScaleMap at = map;
  at.place.x = at.place.y = 0;  // the axes depend on the sizes alone
  const std::size_t count = static_cast<std::size_t>(at.place.width) * at.place.height;
  const int pitch = at.place.width * static_cast<int>(sizeof(uint32_t));
  for (int i = 0; i < 2; ++i) {
    converted_[i].assign(count, 0);
    ScaleIndexed(pictures_[i], lookup_, at,
                 {reinterpret_cast<uint8_t*>(converted_[i].data()), pitch});
  }
  ClipAreas(converted_[0].data(), converted_[1].data(), at.place.width, at.place.height, differ_);
  const bool kept = x11::KeepPictures(reinterpret_cast<const uint8_t*>(converted_[0].data()),
                                      reinterpret_cast<const uint8_t*>(converted_[1].data()), pitch,
                                      map.place, differ_);
  for (auto& converted : converted_) std::vector<uint32_t>().swap(converted);
  return kept;
}

ServerPair::Shown ServerPair::Show(std::span<const uint8_t> indices,
                                   const std::array<uint32_t, 256>& lookup) {
  if (!active_) return Shown::Not;
  for (std::size_t a = 0; a < pairShows_.size(); ++a)
    if (pairShows_[a] && lookup[a] != lookup_[a]) return Shown::Not;
  const int other = 1 - shows_;
  if (Same(indices, pictures_[shows_])) return Shown::Yes;
  if (!Same(indices, pictures_[other])) return Shown::Not;
  if (!x11::ShowKeptPicture(other == 1)) {
    active_ = false;
    return Shown::Failed;
  }
  shows_ = other;
  return Shown::Yes;
}

std::span<const uint8_t> ServerPair::Leave() {
  if (!active_) return {};
  Drop();
  if (shows_ == surfaceHolds_) return {};
  return pictures_[shows_];
}

void ServerPair::Drop() {
  if (active_) x11::DropKeptPictures();
  active_ = false;
  lastCopied_ = false;
}

}  // namespace host::window
