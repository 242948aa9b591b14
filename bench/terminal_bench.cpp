// The terminal frontend's cost per palette step at 640 x 480 (vga, 16 colours): the sixel of the
// pixels whose colour moved (found by attribute, as a step is, or pixel by pixel, as after a
// redraw), the whole sixel image, and the kitty image's palette
// swapped into its PNG. The bytes each sends are reported as counters.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "host/terminal/kitty.hpp"
#include "host/terminal/sixel.hpp"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A picture like the ring's: bands of tiles in 15 colours on black, with outlines.
std::vector<uint8_t> RingLikePicture() {
  std::vector<uint8_t> pixels(std::size_t(kWidth) * kHeight, 0);
  for (int y = 100; y < 400; ++y)
    for (int x = 20; x < 620; ++x)
      pixels[std::size_t(y) * kWidth + x] =
          (x % 40 == 0 || y % 30 == 0) ? 0 : uint8_t(1 + (x / 40 + y / 60) % 15);
  return pixels;
}

std::array<host::Colour8, 256> Colours(int step) {
  std::array<host::Colour8, 256> colours{};
  for (int i = 1; i < 16; ++i) {
    const int k = (i + step) % 15;
    colours[std::size_t(i)] = {uint8_t(17 * k), uint8_t(255 - 17 * k), uint8_t(8 * k)};
  }
  return colours;
}

// A palette step as the loop draws it: the attributes whose colour moved, their pixels encoded.
void SixelStep(benchmark::State& state) {
  const std::vector<uint8_t> pixels = RingLikePicture();
  host::terminal::SixelEncoder encoder;
  int step = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bool any = false;
    const auto before = Colours(step), after = Colours(step + 1);
    const std::array<bool, 256> moved = host::terminal::MovedAttributes(after, before, any);
    const std::string_view out =
        encoder.Encode(pixels, kWidth, kHeight, 0, 0, after, {{}, &moved}, 256, "\x1b[1;1H");
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    ++step;
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(SixelStep)->Unit(benchmark::kMicrosecond);

// The same step found pixel by pixel, as after a redraw (new attributes under the same colours).
void SixelStepByPixel(benchmark::State& state) {
  const std::vector<uint8_t> pixels = RingLikePicture();
  host::terminal::SixelEncoder encoder;
  int step = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bool any = false;
    const auto before = Colours(step), after = Colours(step + 1);
    const std::vector<uint8_t> changed =
        host::terminal::ChangedPixels(pixels, after, pixels, before, any);
    const std::string_view out =
        encoder.Encode(pixels, kWidth, kHeight, 0, 0, after, {changed, nullptr}, 256, "\x1b[1;1H");
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    ++step;
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(SixelStepByPixel)->Unit(benchmark::kMicrosecond);

// A new picture's whole image (two pictures in turn, so that each is new to the encoder).
void SixelWhole(benchmark::State& state) {
  const std::vector<uint8_t> first = RingLikePicture();
  std::vector<uint8_t> second = first;
  second[std::size_t(kHeight / 2) * kWidth + kWidth / 2] ^= 1;
  const auto colours = Colours(0);
  host::terminal::SixelEncoder encoder;
  std::size_t bytes = 0;
  bool turn = false;
  for (auto _ : state) {
    const std::string_view out =
        encoder.Encode(turn ? second : first, kWidth, kHeight, 0, 0, colours, {}, 256, "");
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    turn = !turn;
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(SixelWhole)->Unit(benchmark::kMicrosecond);

void KittyStep(benchmark::State& state) {
  const std::vector<uint8_t> pixels = RingLikePicture();
  std::vector<screen::Rgb> dac(256);
  std::string png = host::terminal::IndexedPng(pixels, kWidth, kHeight, dac);
  uint8_t shade = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    dac[1] = {shade, 0, 0};
    shade = uint8_t((shade + 1) % 64);
    host::terminal::ReplacePngPalette(png, dac);
    const std::string out =
        host::terminal::KittyShow({host::terminal::KittyFormat::Png, false, png}, kWidth, kHeight,
                                  {0, 0, 0, 0, kWidth, kHeight});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(KittyStep)->Unit(benchmark::kMicrosecond);

}  // namespace
