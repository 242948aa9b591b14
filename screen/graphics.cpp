// Drawing on the graphics screen: the world window, lines, single pixels, the span flood fill and
// reading pixels back. Everything draws on the active page; page 0 is the one shown.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "screen/failure.hpp"
#include "screen/machine.hpp"

namespace screen {

namespace {

__extension__ typedef __int128 Wide;  // holds products of two pixel distances exactly

// Lines whose pixel coordinates stay within this bound are drawn exactly (the arithmetic fits
// `Wide`). Ends beyond it are pulled in along their line as closely as long double allows.
constexpr double kCoordinateLimit = 4.0e18;  // below 2^62
constexpr double kHugeCoordinate = 1.0e300;  // stands in for an infinite coordinate

void RequireGraphics(const char* service) {
  if (TheMachine().video.mode == 0) Fail(kIllegalFunctionCall, service);
}

void RequireAttribute(int16_t attribute, const char* service) {
  if (attribute < 0 || attribute >= TheMachine().video.attributes)
    Fail(kIllegalFunctionCall, service);
}

// A world coordinate as an unrounded pixel column (X) or row (Y).
double ToPixel(double value, Axis axis) {
  const VideoState& video = TheMachine().video;
  const WorldWindow& window = video.window;
  if (!window.set) return value;
  if (axis == Axis::X)
    return (value - window.xMin) * (video.width - 1) /
           (static_cast<double>(window.xMax) - window.xMin);
  return (window.yMax - value) * (video.height - 1) /
         (static_cast<double>(window.yMax) - window.yMin);
}

// A world coordinate as a whole pixel column or row (ties to even).
double PixelOf(float value, Axis axis) {
  ChargeWork(Work::WorldToPixel);
  return std::nearbyint(ToPixel(value, axis));
}

// A double as a single, overflowing to infinity rather than beyond the single range.
float ToSingle(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

bool OnScreen(double column, double row) {
  const VideoState& video = TheMachine().video;
  return column >= 0 && column < video.width && row >= 0 && row < video.height;
}

std::vector<uint8_t>& ActivePage() {
  VideoState& video = TheMachine().video;
  return video.pages[static_cast<std::size_t>(video.activePage)];
}

// Notes that a pixel of the active page changed; only page 0 is shown.
void MarkDrawn() {
  Machine& machine = TheMachine();
  if (machine.video.activePage == 0) machine.pixelsDirty = true;
}

struct PixelPoint {
  double x = 0, y = 0;  // whole numbers
};

// Brings a line's ends within kCoordinateLimit, moving each along the line toward the screen.
// Long double cannot place a point precisely next to coordinates many orders larger, so this goes
// in stages that shrink the coordinates at most a millionfold squared each: the rounding of a
// stage is then far smaller than its box and never carries an end across the screen.
bool PullIn(PixelPoint& a, PixelPoint& b) {
  const auto tame = [](double v) {
    if (std::isinf(v)) return v > 0 ? kHugeCoordinate : -kHugeCoordinate;
    return v;
  };
  a = {tame(a.x), tame(a.y)};
  b = {tame(b.x), tame(b.y)};
  for (;;) {
    const double extent = std::fmax(std::fmax(std::fabs(a.x), std::fabs(a.y)),
                                    std::fmax(std::fabs(b.x), std::fabs(b.y)));
    if (extent <= kCoordinateLimit) return true;
    const long double box = std::fmax(kCoordinateLimit, extent * 1e-12);
    const long double ax = a.x, ay = a.y;
    const long double dx = static_cast<long double>(b.x) - a.x,
                      dy = static_cast<long double>(b.y) - a.y;
    long double lo = 0, hi = 1;  // the part of the line inside the box, as fractions from a to b
    const auto clip = [&](long double start, long double delta) {
      if (delta == 0) return std::fabs(start) <= box;
      long double t0 = (-box - start) / delta, t1 = (box - start) / delta;
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > lo) lo = t0;
      if (t1 < hi) hi = t1;
      return lo <= hi;
    };
    if (!clip(ax, dx) || !clip(ay, dy)) return false;
    const auto within = [&](long double v) {
      const long double whole = std::nearbyint(v);
      return static_cast<double>(whole > box ? box : (whole < -box ? -box : whole));
    };
    // Each point is reached from the nearer end: from the far one, the near end's own
    // coordinates would be lost beside the far one's (a + 1·(b − a) need not be b).
    const long double bx = b.x, by = b.y;
    const auto along = [](long double t, long double from, long double to, long double delta) {
      return t <= 0.5L ? from + t * delta : to - (1 - t) * delta;
    };
    a = {within(along(lo, ax, bx, dx)), within(along(lo, ay, by, dy))};
    b = {within(along(hi, ax, bx, dx)), within(along(hi, ay, by, dy))};
  }
}

// Draws a line whose major axis is `t` (at least as long as the minor axis `m`): one pixel per
// major step, the minor coordinate the exact value rounded to nearest (halves upward), so
// consecutive pixels touch at least at a corner. The major range is clipped to the screen
// arithmetically; the minor coordinate is checked per pixel.
template <class Plot>
void RasterMajor(int64_t t0, int64_t m0, int64_t t1, int64_t m1, int64_t tSize, int64_t mSize,
                 Plot plot) {
  if (t0 > t1) {
    std::swap(t0, t1);
    std::swap(m0, m1);
  }
  const int64_t tStart = t0 > 0 ? t0 : 0;
  const int64_t tEnd = t1 < tSize - 1 ? t1 : tSize - 1;
  if (tStart > tEnd) return;
  if (t0 == t1) {  // a single point (the minor distance cannot exceed the major one)
    if (m0 >= 0 && m0 < mSize) plot(t0, m0);
    return;
  }
  // minor(t) = m0 + floor(((t - t0)·2·dm + dt) / (2·dt)); kept as quotient and remainder.
  const Wide twiceDt = static_cast<Wide>(t1 - t0) * 2;
  const Wide twiceDm = static_cast<Wide>(static_cast<Wide>(m1) - m0) * 2;
  const Wide numerator = static_cast<Wide>(tStart - t0) * twiceDm + (t1 - t0);
  Wide quotient = numerator / twiceDt;
  Wide remainder = numerator % twiceDt;
  if (remainder < 0) {
    remainder += twiceDt;
    --quotient;
  }
  Wide minor = m0 + quotient;
  for (int64_t t = tStart; t <= tEnd; ++t) {
    if (minor >= 0 && minor < mSize) plot(t, static_cast<int64_t>(minor));
    remainder += twiceDm;
    if (remainder >= twiceDt) {
      remainder -= twiceDt;
      ++minor;
    } else if (remainder < 0) {
      remainder += twiceDt;
      --minor;
    }
  }
}

// Draws the line between two whole-pixel points on the active page, clipped to the screen.
void RasterLine(PixelPoint a, PixelPoint b, uint8_t attribute) {
  if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) return;
  const auto inside = [](const PixelPoint& p) {
    return std::fabs(p.x) <= kCoordinateLimit && std::fabs(p.y) <= kCoordinateLimit;
  };
  if ((!inside(a) || !inside(b)) && !PullIn(a, b)) return;

  const VideoState& video = TheMachine().video;
  const int64_t width = video.width, height = video.height;
  uint8_t* const pixels = ActivePage().data();
  bool changed = false;
  int32_t plotted = 0;
  const auto plot = [&](int64_t x, int64_t y) {
    ++plotted;
    uint8_t& pixel = pixels[y * width + x];
    if (pixel != attribute) {
      pixel = attribute;
      changed = true;
    }
  };
  const auto ax = static_cast<int64_t>(a.x), ay = static_cast<int64_t>(a.y);
  const auto bx = static_cast<int64_t>(b.x), by = static_cast<int64_t>(b.y);
  const int64_t dx = bx > ax ? bx - ax : ax - bx;
  const int64_t dy = by > ay ? by - ay : ay - by;
  if (dx >= dy) {
    RasterMajor(ax, ay, bx, by, width, height, plot);
  } else {
    RasterMajor(ay, ax, by, bx, height, width, [&](int64_t y, int64_t x) { plot(x, y); });
  }
  if (changed) MarkDrawn();
  ChargeWork(Work::LinePixel, plotted);
}

struct FillSeed {
  int16_t x = 0, y = 0;
};

// The fill's pending seeds: a ring of at most kFillQueueCapacity entries.
class SeedQueue {
 public:
  SeedQueue() : seeds_(kFillQueueCapacity) {}
  bool Empty() const { return count_ == 0; }
  void Clear() { head_ = count_ = 0; }
  // Adds a seed; fails 7 "Out of memory" when the queue is full.
  void Push(int x, int y) {
    if (count_ == seeds_.size()) Fail(kOutOfMemory, "FloodFill");
    seeds_[(head_ + count_) % seeds_.size()] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ++count_;
  }
  FillSeed Pop() {
    const FillSeed seed = seeds_[head_];
    head_ = (head_ + 1) % seeds_.size();
    --count_;
    return seed;
  }

 private:
  std::vector<FillSeed> seeds_;
  std::size_t head_ = 0, count_ = 0;
};

// Queues one seed for each run of non-border pixels of `row` between `left` and `right`.
void QueueRuns(const uint8_t* row, int y, int left, int right, uint8_t border, SeedQueue& queue) {
  int x = left;
  while (x <= right) {
    while (x <= right && row[x] == border) ++x;
    if (x > right) break;
    queue.Push(x, y);
    const void* next = std::memchr(row + x, border, static_cast<std::size_t>(right - x + 1));
    if (next == nullptr) break;
    x = static_cast<int>(static_cast<const uint8_t*>(next) - row);
  }
}

}  // namespace

void SetWorldWindow(float x1, float y1, float x2, float y2) {
  RequireGraphics("SetWorldWindow");
  const bool usable = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
                      std::isfinite(y2) && x1 != x2 && y1 != y2;
  if (!usable) Fail(kIllegalFunctionCall, "SetWorldWindow");
  WorldWindow& window = TheMachine().video.window;
  window.set = true;
  window.xMin = x1 < x2 ? x1 : x2;
  window.xMax = x1 < x2 ? x2 : x1;
  window.yMin = y1 < y2 ? y1 : y2;
  window.yMax = y1 < y2 ? y2 : y1;
}

void DrawLine(WorldPoint from, WorldPoint to, int16_t attribute) {
  RequireGraphics("DrawLine");
  RequireAttribute(attribute, "DrawLine");
  RasterLine({PixelOf(from.x, Axis::X), PixelOf(from.y, Axis::Y)},
             {PixelOf(to.x, Axis::X), PixelOf(to.y, Axis::Y)}, static_cast<uint8_t>(attribute));
  TheMachine().video.pen = to;
  ChargeWork(Work::GraphicsCall);
}

void DrawLine(WorldPoint to, int16_t attribute) { DrawLine(TheMachine().video.pen, to, attribute); }

void SetPixel(WorldPoint point, int16_t attribute) {
  RequireGraphics("SetPixel");
  RequireAttribute(attribute, "SetPixel");
  VideoState& video = TheMachine().video;
  const double column = PixelOf(point.x, Axis::X), row = PixelOf(point.y, Axis::Y);
  if (OnScreen(column, row)) {
    uint8_t& pixel =
        ActivePage()[static_cast<std::size_t>(row) * static_cast<std::size_t>(video.width) +
                     static_cast<std::size_t>(column)];
    if (pixel != attribute) {
      pixel = static_cast<uint8_t>(attribute);
      MarkDrawn();
    }
    ChargeWork(Work::LinePixel);
  }
  video.pen = point;
  ChargeWork(Work::GraphicsCall);
}

void FloodFill(int16_t fill, int16_t border) {
  RequireGraphics("FloodFill");
  RequireAttribute(fill, "FloodFill");
  RequireAttribute(border, "FloodFill");
  const VideoState& video = TheMachine().video;
  const double seedColumn = PixelOf(video.pen.x, Axis::X), seedRow = PixelOf(video.pen.y, Axis::Y);
  ChargeWork(Work::GraphicsCall);
  if (!OnScreen(seedColumn, seedRow)) return;

  const int width = video.width, height = video.height;
  const auto fillValue = static_cast<uint8_t>(fill), borderValue = static_cast<uint8_t>(border);
  uint8_t* const pixels = ActivePage().data();
  static SeedQueue queue;  // one ring for every fill: a picture makes two fills per tile
  queue.Clear();
  queue.Push(static_cast<int>(seedColumn), static_cast<int>(seedRow));
  bool seedSpan = true;
  int32_t painted = 0;
  while (!queue.Empty()) {
    const FillSeed seed = queue.Pop();
    uint8_t* const row = pixels + static_cast<std::ptrdiff_t>(seed.y) * width;
    if (row[seed.x] == borderValue) {  // the seed's own pixel is a border: nothing to paint
      seedSpan = false;
      continue;
    }
    const void* leftBorder = memrchr(row, borderValue, static_cast<std::size_t>(seed.x));
    const int left = leftBorder == nullptr
                         ? 0
                         : static_cast<int>(static_cast<const uint8_t*>(leftBorder) - row) + 1;
    const void* rightBorder =
        std::memchr(row + seed.x + 1, borderValue, static_cast<std::size_t>(width - seed.x - 1));
    const int right = rightBorder == nullptr
                          ? width - 1
                          : static_cast<int>(static_cast<const uint8_t*>(rightBorder) - row) - 1;
    bool changed = false;
    painted += right - left + 1;
    for (int x = left; x <= right; ++x) {
      changed |= row[x] != fillValue;
      row[x] = fillValue;
    }
    if (changed) MarkDrawn();
    // A span that was already filled leads nowhere new, except the seed's own.
    if (!changed && !seedSpan) continue;
    seedSpan = false;
    if (seed.y > 0) QueueRuns(row - width, seed.y - 1, left, right, borderValue, queue);
    if (seed.y < height - 1) QueueRuns(row + width, seed.y + 1, left, right, borderValue, queue);
  }
  ChargeWork(Work::FillPixel, painted);
}

int16_t ReadPixel(float x, float y) {
  RequireGraphics("ReadPixel");
  const VideoState& video = TheMachine().video;
  const double column = PixelOf(x, Axis::X), row = PixelOf(y, Axis::Y);
  ChargeWork(Work::PixelRead);
  if (!OnScreen(column, row)) return -1;
  return ActivePage()[static_cast<std::size_t>(row) * static_cast<std::size_t>(video.width) +
                      static_cast<std::size_t>(column)];
}

float WorldToPixel(float value, Axis axis) { return ToSingle(PixelOf(value, axis)); }

float PixelToWorld(float value, Axis axis) {
  const VideoState& video = TheMachine().video;
  const WorldWindow& window = video.window;
  const double pixel = std::nearbyint(static_cast<double>(value));
  ChargeWork(Work::WorldToPixel);
  if (!window.set) return ToSingle(pixel);
  if (axis == Axis::X)
    return ToSingle(window.xMin +
                    pixel * (static_cast<double>(window.xMax) - window.xMin) / (video.width - 1));
  return ToSingle(window.yMax -
                  pixel * (static_cast<double>(window.yMax) - window.yMin) / (video.height - 1));
}

}  // namespace screen
