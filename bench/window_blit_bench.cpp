// The window's share of one palette step, without X: recolouring the VGA picture (mode 12,
// 640 x 480) after a rotation step at 640 x 480, 1280 x 960 and 1440 x 1080 (the picture in a
// 1920 x 1080 window), with the caches warm and cold, against converting the whole frame;
// describing the picture by its colour keys, which happens once per picture; and one redraw step
// of the two-colour modes (hercules, egamono: the outlines drawn again in the other colour),
// converting only what the changed pixels show, or copying what is kept of the two frames,
// against converting the whole frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "host/kit/picture/colour_keys.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/redraws.hpp"
#include "host/kit/picture/scale.hpp"
#include "screen/adapters.hpp"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> lookup{};
};

// The VGA picture as the animation shows it: the run's last graphics frame before a key.
const Picture& VgaPicture() {
  static const Picture picture = [] {
    Picture made;
    host::HeadlessHost run(43200);
    run.KeepFrames(false);
    run.onPresent = [&](const screen::Display& display, double) {
      if (display.mode == 0) return;
      made.width = display.width;
      made.height = display.height;
      made.indices.assign(display.pixels.begin(), display.pixels.end());
      for (std::size_t i = 0; i < made.lookup.size(); ++i) {
        const screen::Rgb c = display.colours[i];
        made.lookup[i] = uint32_t{screen::EightBit(c.r)} << 16 |
                         uint32_t{screen::EightBit(c.g)} << 8 | screen::EightBit(c.b);
      }
    };
    run.KeyAt(2.05, "x");
    driver::RunHalvo({}, run);
    return made;
  }();
  return picture;
}

// Attributes 1-14 take each other's colours, as one rotation step moves them.
void Rotate(std::array<uint32_t, 256>& lookup, std::array<bool, 256>& changed) {
  const uint32_t first = lookup[1];
  for (std::size_t i = 1; i < 14; ++i) lookup[i] = lookup[i + 1];
  lookup[14] = first;
  changed.fill(false);
  for (std::size_t i = 1; i <= 14; ++i) changed[i] = true;
}

struct Window {
  host::ScaleMap map;
  std::vector<uint32_t> pixels;
  host::Target target;
  explicit Window(int width, int height) {
    const Picture& picture = VgaPicture();
    map = host::MakeScaleMap(picture.width, picture.height, {0, 0, width, height});
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    target = {reinterpret_cast<uint8_t*>(pixels.data()), width * 4};
  }
};

// Pushes the window's pixels out of the caches, as the 55 ms between two steps of a busy machine
// (and the X server reading them) do.
void EvictCaches() {
  static std::vector<uint64_t> other(64 << 17);  // 64 MB
  for (std::size_t i = 0; i < other.size(); i += 8) other[i] += i;
  benchmark::DoNotOptimize(other.data());
}

// The counters of the areas a step pushes to a window of `windowPixels`: how many, their share of
// the window, and what the X server spends copying them, as measured under Xvfb (1 us a request,
// 0.25 us a row, 0.75 ns a pixel).
void CountPushed(benchmark::State& state, const std::vector<host::Rect>& areas,
                 std::size_t windowPixels) {
  long pushed = 0, rows = 0;
  for (const host::Rect& area : areas) {
    pushed += static_cast<long>(area.width) * area.height;
    rows += area.height;
  }
  state.counters["xcopy_us"] = static_cast<double>(areas.size()) +
                               0.25 * static_cast<double>(rows) +
                               0.00075 * static_cast<double>(pushed);
  state.counters["areas"] = static_cast<double>(areas.size());
  state.counters["pushed%"] =
      100.0 * static_cast<double>(pushed) / static_cast<double>(windowPixels);
}

void PaletteSteps(benchmark::State& state, bool cold) {
  const Picture& picture = VgaPicture();
  Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::array<uint32_t, 256> lookup = picture.lookup;
  host::ScaleIndexed(picture.indices, lookup, window.map, window.target);
  host::ColourKeys keys;
  keys.Build(picture.indices, window.map);
  std::array<bool, 256> changed{};
  std::vector<host::Rect> areas;
  Rotate(lookup, changed);
  keys.Recolour(lookup, changed, window.target, areas);  // plans the step
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    Rotate(lookup, changed);
    keys.Recolour(lookup, changed, window.target, areas);
    benchmark::DoNotOptimize(window.pixels.data());
  }
  CountPushed(state, areas, window.pixels.size());
  state.counters["mixes"] = static_cast<double>(keys.mixes());
  state.counters["writes"] = static_cast<double>(keys.plannedWrites());
}
void BM_PaletteStepRecolour(benchmark::State& state) { PaletteSteps(state, false); }
void BM_PaletteStepRecolourCold(benchmark::State& state) { PaletteSteps(state, true); }
BENCHMARK(BM_PaletteStepRecolour)
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteStepRecolourCold)
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);

void BM_PaletteStepWholeFrame(benchmark::State& state) {
  const Picture& picture = VgaPicture();
  Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::array<uint32_t, 256> lookup = picture.lookup;
  std::array<bool, 256> changed{};
  for (auto _ : state) {
    Rotate(lookup, changed);
    host::ScaleIndexed(picture.indices, lookup, window.map, window.target);
    benchmark::DoNotOptimize(window.pixels.data());
  }
}
BENCHMARK(BM_PaletteStepWholeFrame)
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);

void BM_ColourKeysBuild(benchmark::State& state) {
  const Picture& picture = VgaPicture();
  Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  host::ColourKeys keys;
  for (auto _ : state) {
    keys.Build(picture.indices, window.map);
    benchmark::DoNotOptimize(keys.mixes());
  }
}
BENCHMARK(BM_ColourKeysBuild)->Args({640, 480})->Args({1440, 1080})->Unit(benchmark::kMillisecond);

// Two successive graphics frames of a two-colour adapter's animation: each step draws the
// outlines again in the other colour.
struct Redraw {
  int width = 0, height = 0;
  std::vector<uint8_t> before, after;
  std::array<uint32_t, 256> lookup{};
};

Redraw TwoColourRedraw(screen::Adapter adapter) {
  Redraw made;
  std::vector<uint8_t> latest;
  host::HeadlessHost run(43200);
  run.KeepFrames(false);
  run.onPresent = [&](const screen::Display& display, double) {
    if (display.mode == 0) return;
    made.width = display.width;
    made.height = display.height;
    made.before = std::move(latest);
    latest.assign(display.pixels.begin(), display.pixels.end());
    for (std::size_t i = 0; i < made.lookup.size(); ++i) {
      const screen::Rgb c = display.colours[i];
      made.lookup[i] = uint32_t{screen::EightBit(c.r)} << 16 |
                       uint32_t{screen::EightBit(c.g)} << 8 | screen::EightBit(c.b);
    }
  };
  run.KeyAt(3.05, "x");
  screen::MachineConfig config;
  config.adapter = adapter;
  driver::RunHalvo(config, run);
  made.after = std::move(latest);
  return made;
}

const Redraw& RedrawOf(int64_t adapter) {
  static const Redraw hercules = TwoColourRedraw(screen::Adapter::Hercules);
  static const Redraw egamono = TwoColourRedraw(screen::Adapter::EgaMono);
  return adapter == 0 ? hercules : egamono;
}

// Args: adapter (0 hercules, 1 egamono), window width, height; steps back and forth between the
// two frames, as the outlines alternate.
void BM_RedrawStepChanged(benchmark::State& state) {
  const Redraw& redraw = RedrawOf(state.range(0));
  const auto width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  const host::ScaleMap map = host::MakeScaleMap(redraw.width, redraw.height, {0, 0, width, height});
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const host::Target target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4};
  host::ScaleIndexed(redraw.before, redraw.lookup, map, target);
  std::vector<host::Rect> areas;
  bool forth = true;
  for (auto _ : state) {
    host::ScaleChanged(forth ? redraw.before : redraw.after, forth ? redraw.after : redraw.before,
                       redraw.lookup, map, target, areas);
    forth = !forth;
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPushed(state, areas, pixels.size());
}
BENCHMARK(BM_RedrawStepChanged)
    ->Args({0, 1280, 960})
    ->Args({1, 1280, 960})
    ->Unit(benchmark::kMicrosecond);

// The same steps through Redraws, which keeps the pixels in which the two frames differ once the
// window has shown both, and from then on copies them. Args: adapter, window width, height, and
// 1 to start each step with cold caches, as a real step does.
void BM_RedrawStepKept(benchmark::State& state) {
  const Redraw& redraw = RedrawOf(state.range(0));
  const auto width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  const host::ScaleMap map = host::MakeScaleMap(redraw.width, redraw.height, {0, 0, width, height});
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const host::Target target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4};
  host::ScaleIndexed(redraw.before, redraw.lookup, map, target);
  host::Redraws redraws;
  redraws.Showing(redraw.before);
  std::vector<host::Rect> areas;
  bool forth = true;
  const bool cold = state.range(3) != 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    redraws.Draw(forth ? redraw.after : redraw.before, redraw.lookup, map, target, areas);
    forth = !forth;
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPushed(state, areas, pixels.size());
  state.counters["spans"] = static_cast<double>(redraws.keptSpans());
  state.counters["kept%"] =
      100.0 * static_cast<double>(redraws.keptPixels()) / static_cast<double>(pixels.size());
}
BENCHMARK(BM_RedrawStepKept)
    ->Args({0, 1280, 960, 0})
    ->Args({1, 1280, 960, 0})
    ->Args({0, 1920, 1080, 0})
    ->Args({0, 1280, 960, 1})
    ->Args({1, 1280, 960, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_RedrawStepWholeFrame(benchmark::State& state) {
  const Redraw& redraw = RedrawOf(state.range(0));
  const auto width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  const host::ScaleMap map = host::MakeScaleMap(redraw.width, redraw.height, {0, 0, width, height});
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const host::Target target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4};
  bool forth = true;
  for (auto _ : state) {
    host::ScaleIndexed(forth ? redraw.after : redraw.before, redraw.lookup, map, target);
    forth = !forth;
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RedrawStepWholeFrame)
    ->Args({0, 1280, 960})
    ->Args({1, 1280, 960})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
