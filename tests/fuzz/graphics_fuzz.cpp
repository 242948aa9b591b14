// Fuzzes the graphics services: lines, pixels and fills with random world windows, points and
// attributes, in every mode of every adapter. After each call: nothing outside the screen or on
// another page changed, a refused call changed nothing, a pixel or a line touched only its own
// pixels, and a fill painted only what a reference flood reaches from its seed without crossing
// the border attribute (the outline a case draws round the seed, or any other), and all of it
// when nothing there held the fill attribute before.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "host/headless/headless.hpp"
#include "screen/adapters.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "tests/fuzz/require.hpp"

namespace {

using testing_support::Require;

using screen::Axis;
using screen::WorldPoint;
using Page = std::vector<uint8_t>;

constexpr std::array<int16_t, 15> kModes = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 4, 6, 14, -1};
constexpr int kMostCalls = 24;
constexpr int kMostCorners = 6;

screen::VideoState& Video() { return screen::TheMachine().video; }

// A coordinate: mostly within the world window and a margin round it, sometimes anything.
float Coordinate(FuzzedDataProvider& in, float low, float high) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: return std::numeric_limits<float>::infinity();
    case 1: return -std::numeric_limits<float>::infinity();
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3: return in.ConsumeFloatingPoint<float>();
    default: {
      const double t = in.ConsumeFloatingPointInRange(-0.5, 1.5);
      return static_cast<float>(low + t * (static_cast<double>(high) - low));
    }
  }
}

struct Bounds {
  float xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;  // where points are mostly taken from
};

WorldPoint Point(FuzzedDataProvider& in, const Bounds& b) {
  const float x = Coordinate(in, b.xLow, b.xHigh);
  return {x, Coordinate(in, b.yLow, b.yHigh)};
}

// An attribute of the mode, sometimes one just outside it.
int16_t Attribute(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange<int16_t>(-1, static_cast<int16_t>(Video().attributes));
}

// The pixel a world point lands on; nothing when it is off the screen.
struct Pixel {
  bool on = false;
  int x = 0, y = 0;
};

Pixel PixelAt(WorldPoint point) {
  const double x = screen::WorldToPixel(point.x, Axis::X),
               y = screen::WorldToPixel(point.y, Axis::Y);
  const screen::VideoState& video = Video();
  if (!(x >= 0 && x < video.width && y >= 0 && y < video.height)) return {};
  return {true, static_cast<int>(x), static_cast<int>(y)};
}

// Runs one service call; false when it was refused. Only the numbers the services document.
template <class Call>
bool Attempt(Call call, bool mayRunOutOfMemory = false) {
  try {
    call();
    return true;
  } catch (const screen::Failure& failure) {
    Require(failure.number == screen::kIllegalFunctionCall ||
                (mayRunOutOfMemory && failure.number == screen::kOutOfMemory),
            "a refusal is 5, or 7 for a fill");
    return false;
  }
}

// Each call is checked against the pages as they were before it.
class Checked {
 public:
  // The pages before a call; the pages other than the active one must come out the same.
  void Before() { pages_ = Video().pages; }

  const Page& Old() const { return pages_[static_cast<std::size_t>(Video().activePage)]; }

  // The active page's pixels that changed, as indices; every other page is unchanged.
  std::vector<std::size_t> Changed() const {
    const screen::VideoState& video = Video();
    Require(video.pages.size() == pages_.size(), "the pages keep their number");
    std::vector<std::size_t> changed;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      Require(video.pages[p].size() == pages_[p].size(), "the pages keep their size");
      if (p == static_cast<std::size_t>(video.activePage)) {
        // Row by row: only the rows that differ are looked at pixel by pixel.
        if (video.pages[p] == pages_[p]) continue;
        const std::size_t width =
            video.width > 0 ? static_cast<std::size_t>(video.width) : pages_[p].size();
        for (std::size_t row = 0; row < pages_[p].size(); row += width) {
          if (std::memcmp(video.pages[p].data() + row, pages_[p].data() + row, width) == 0)
            continue;
          for (std::size_t k = row; k < row + width; ++k)
            if (video.pages[p][k] != pages_[p][k]) changed.push_back(k);
        }
      } else {
        Require(video.pages[p] == pages_[p], "other pages stay as they were");
      }
    }
    return changed;
  }

 private:
  std::vector<Page> pages_;
};

void CheckPixel(Checked& check, FuzzedDataProvider& in, const Bounds& bounds) {
  const WorldPoint point = Point(in, bounds);
  const int16_t attribute = Attribute(in);
  const Pixel target = PixelAt(point);
  check.Before();
  const bool done = Attempt([&] { screen::SetPixel(point, attribute); });
  const std::vector<std::size_t> changed = check.Changed();
  if (!done) {
    Require(changed.empty(), "a refused call changes nothing");
    return;
  }
  const int width = Video().width;
  Require(changed.size() <= 1, "a pixel changes one pixel at most");
  if (!changed.empty())
    Require(target.on && changed[0] == static_cast<std::size_t>(target.y * width + target.x),
            "a pixel changes its own pixel only");
  if (target.on) Require(screen::ReadPixel(point.x, point.y) == attribute, "a pixel reads back");
}

void CheckLine(Checked& check, WorldPoint from, WorldPoint to, int16_t attribute, bool fromPen) {
  check.Before();
  const bool done = Attempt([&] {
    if (fromPen) screen::DrawLine(to, attribute);
    else screen::DrawLine(from, to, attribute);
  });
  const std::vector<std::size_t> changed = check.Changed();
  if (!done) {
    Require(changed.empty(), "a refused call changes nothing");
    return;
  }
  // A line stays within the box of its ends and includes both.
  const double x0 = screen::WorldToPixel(from.x, Axis::X),
               y0 = screen::WorldToPixel(from.y, Axis::Y);
  const double x1 = screen::WorldToPixel(to.x, Axis::X), y1 = screen::WorldToPixel(to.y, Axis::Y);
  const int width = Video().width;
  for (std::size_t k : changed) {
    const std::size_t column = k % static_cast<std::size_t>(width);
    const std::size_t row = k / static_cast<std::size_t>(width);
    const double x = static_cast<double>(column), y = static_cast<double>(row);
    Require(x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) &&
                y <= std::max(y0, y1),
            "a line stays within the box of its ends");
  }
  // A line to an undefined point (NaN) draws nothing.
  const bool defined = !std::isnan(x0) && !std::isnan(y0) && !std::isnan(x1) && !std::isnan(y1);
  for (const WorldPoint end : {from, to}) {
    if (defined && PixelAt(end).on)
      Require(screen::ReadPixel(end.x, end.y) == attribute, "a line includes both ends");
  }
}

// The pixels a span fill from `seed` may reach: 4-connected, through anything but `border`.
struct Region {
  std::vector<uint8_t> in;          // per pixel: 1 inside
  std::vector<std::size_t> pixels;  // the indices inside
};

Region Reachable(const Page& page, int width, int height, Pixel seed, uint8_t border) {
  Region region{std::vector<uint8_t>(page.size(), 0), {}};
  const auto index = [&](int x, int y) { return static_cast<std::size_t>(y * width + x); };
  if (!seed.on || page[index(seed.x, seed.y)] == border) return region;
  region.in[index(seed.x, seed.y)] = 1;
  region.pixels.push_back(index(seed.x, seed.y));
  for (std::size_t next = 0; next < region.pixels.size(); ++next) {
    const int x = static_cast<int>(region.pixels[next] % static_cast<std::size_t>(width));
    const int y = static_cast<int>(region.pixels[next] / static_cast<std::size_t>(width));
    constexpr std::array<std::pair<int, int>, 4> kSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (const auto& [dx, dy] : kSteps) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      const std::size_t k = index(nx, ny);
      if (region.in[k] != 0 || page[k] == border) continue;
      region.in[k] = 1;
      region.pixels.push_back(k);
    }
  }
  return region;
}

void CheckFill(Checked& check, int16_t fill, int16_t border) {
  const Pixel seed = PixelAt(Video().pen);
  check.Before();
  const bool done = Attempt([&] { screen::FloodFill(fill, border); }, true);
  const std::vector<std::size_t> changed = check.Changed();
  const screen::VideoState& video = Video();
  const bool attributesValid =
      fill >= 0 && fill < video.attributes && border >= 0 && border < video.attributes;
  if (!attributesValid || video.mode == 0) {
    Require(!done && changed.empty(), "a refused fill changes nothing");
    return;
  }
  const Page& old = check.Old();
  const Region region =
      Reachable(old, video.width, video.height, seed, static_cast<uint8_t>(border));
  for (std::size_t k : changed) Require(region.in[k] != 0, "a fill never crosses its border");
  const Page& now = video.pages[static_cast<std::size_t>(video.activePage)];
  bool regionHeldFill = false;
  for (std::size_t k : region.pixels) {
    regionHeldFill |= old[k] == fill;
    Require(now[k] == old[k] || now[k] == fill, "a fill paints in its attribute only");
  }
  // Pixels already in the fill attribute stop its spread; without them it reaches everything.
  if (done && !regionHeldFill)
    for (std::size_t k : region.pixels) Require(now[k] == fill, "a fill reaches all of its region");
}

// An outline of 3 to kMostCorners corners in `border`, a pixel at a point near its middle (the
// pen is left there), then a fill from it: the tile drawing's sequence.
void CheckOutlineAndFill(Checked& check, FuzzedDataProvider& in, const Bounds& bounds) {
  const int corners = in.ConsumeIntegralInRange(3, kMostCorners);
  const int16_t border = Attribute(in);
  std::vector<WorldPoint> points;
  points.reserve(static_cast<std::size_t>(corners));
  for (int k = 0; k < corners; ++k) points.push_back(Point(in, bounds));
  for (int k = 0; k < corners; ++k)
    CheckLine(check, points[static_cast<std::size_t>(k)],
              points[static_cast<std::size_t>((k + 1) % corners)], border, false);
  double x = 0, y = 0;
  for (const WorldPoint& p : points) {
    x += p.x;
    y += p.y;
  }
  const WorldPoint middle{static_cast<float>(x / corners), static_cast<float>(y / corners)};
  const int16_t seedAttribute = Attribute(in);
  check.Before();
  Attempt([&] { screen::SetPixel(middle, seedAttribute); });
  check.Changed();
  CheckFill(check, Attribute(in), border);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto& adapter =
      screen::kAdapters[in.ConsumeIntegralInRange<std::size_t>(0, screen::kAdapters.size() - 1)];
  host::HeadlessHost host(0);
  screen::PowerOn(screen::MachineConfig{adapter.adapter, 25, false, screen::kDefaultMemory}, host);
  const int16_t mode = kModes[in.ConsumeIntegralInRange<std::size_t>(0, kModes.size() - 1)];
  const auto page = in.ConsumeIntegralInRange<int16_t>(0, 2);
  Attempt([&] { screen::SetScreenMode(mode, page); });

  // The world window (or none: pixel coordinates), from ordinary to degenerate.
  Bounds bounds{0, static_cast<float>(Video().width), 0, static_cast<float>(Video().height)};
  if (in.ConsumeBool()) {
    const float x1 = Coordinate(in, -10, 10), y1 = Coordinate(in, -10, 10);
    const float x2 = Coordinate(in, -10, 10), y2 = Coordinate(in, -10, 10);
    if (Attempt([&] { screen::SetWorldWindow(x1, y1, x2, y2); }))
      bounds = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  }
  // Something on the screen to draw over: slanting stripes of every attribute.
  if (Video().width > 0) {
    const auto width = static_cast<std::size_t>(Video().width);
    Page row(width);
    for (std::size_t x = 0; x < width; ++x)
      row[x] = static_cast<uint8_t>((x / 5) % static_cast<std::size_t>(Video().attributes));
    for (Page& p : Video().pages)
      for (std::size_t y = 0; y * width < p.size(); ++y)
        std::rotate_copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(y % width),
                         row.end(), p.begin() + static_cast<std::ptrdiff_t>(y * width));
  }

  Checked check;
  for (int call = 0; call < kMostCalls && in.remaining_bytes() > 0; ++call) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0: CheckPixel(check, in, bounds); break;
      case 1: {
        const WorldPoint from = Point(in, bounds), to = Point(in, bounds);
        CheckLine(check, from, to, Attribute(in), false);
        break;
      }
      case 2: {
        const WorldPoint from = Video().pen, to = Point(in, bounds);
        CheckLine(check, from, to, Attribute(in), true);
        break;
      }
      case 3: {
        const int16_t fill = Attribute(in);
        CheckFill(check, fill, Attribute(in));
        break;
      }
      default: CheckOutlineAndFill(check, in, bounds); break;
    }
  }
  return 0;
}
