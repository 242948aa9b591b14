// What the scaling's tests share: a window surface to write into, pictures like the tiles', and
// the check that the areas a conversion reports hold every pixel it changed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/kit/picture/scale.hpp"

namespace testing_support {

// A surface of `width` x `height` 32-bit pixels, filled with a colour nobody draws.
struct Surface {
  int width, height;
  std::vector<uint32_t> pixels;
  Surface(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0xDEADBEEF) {}
  host::Target target() { return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4}; }
};

// A picture of runs of a few attributes, as the tiles make.
inline std::vector<uint8_t> Picture(int width, int height, std::mt19937& random) {
  std::vector<uint8_t> indices(static_cast<std::size_t>(width * height));
  std::uniform_int_distribution<int> attribute(0, 15), length(1, 12);
  for (std::size_t i = 0; i < indices.size();) {
    const auto value = static_cast<uint8_t>(attribute(random));
    for (int n = length(random); n > 0 && i < indices.size(); --n) indices[i++] = value;
  }
  return indices;
}

// Checks that every area lies in `place` and that every pixel that differs between `before` and
// `after` lies in one.
inline void ExpectAreasHoldTheChanges(const std::vector<host::Rect>& areas, const host::Rect& place,
                                      int windowWidth, const std::vector<uint32_t>& before,
                                      const std::vector<uint32_t>& after,
                                      const std::string& where) {
  std::vector<bool> pushed(after.size(), false);
  for (const host::Rect& area : areas) {
    ASSERT_GE(area.x, place.x) << where;
    ASSERT_GE(area.y, place.y) << where;
    ASSERT_LE(area.x + area.width, place.x + place.width) << where;
    ASSERT_LE(area.y + area.height, place.y + place.height) << where;
    for (int y = area.y; y < area.y + area.height; ++y)
      for (int x = area.x; x < area.x + area.width; ++x)
        pushed[static_cast<std::size_t>(y * windowWidth + x)] = true;
  }
  for (std::size_t i = 0; i < pushed.size(); ++i)
    ASSERT_TRUE(pushed[i] || after[i] == before[i])
        << "pixel " << i % static_cast<std::size_t>(windowWidth) << ", "
        << i / static_cast<std::size_t>(windowWidth) << " changed outside the areas, " << where;
}

}  // namespace testing_support
