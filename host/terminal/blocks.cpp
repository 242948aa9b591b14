// The block characters of the finer cells and the least-error choice of a cell's two colours.
#include "host/terminal/blocks.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace host::terminal {

namespace {

constexpr char32_t kSpace = U' ';
constexpr char32_t kFullBlock = U'\u2588';
constexpr char32_t kLeftHalfBlock = U'\u258C';
constexpr char32_t kRightHalfBlock = U'\u2590';

// By pattern: bit 0 top left, 1 top right, 2 bottom left, 3 bottom right.
constexpr std::array<char32_t, 16> kQuadrants = {
    kSpace,    U'\u2598', U'\u259D', U'\u2580', U'\u2596',       kLeftHalfBlock,
    U'\u259E', U'\u259B', U'\u2597', U'\u259A', kRightHalfBlock, U'\u259C',
    U'\u2584', U'\u2599', U'\u259F', kFullBlock};

// The sextant characters run through the 2 x 3 patterns in order from U+1FB00 (the top left
// alone), leaving out the empty and full cell and the left and right columns, which the half
// blocks already draw.
constexpr unsigned kLeftColumn = 0b010101, kRightColumn = 0b101010, kAllSix = 0b111111;
constexpr char32_t kFirstSextant = U'\U0001FB00';

int Distance(Colour8 a, Colour8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

CellShape ShapeOf(TerminalCells cells) {
  switch (cells) {
    case TerminalCells::Halves: return {1, 2};
    case TerminalCells::Quadrants: return {2, 2};
    case TerminalCells::Sextants: return {2, 3};
  }
  return {1, 2};
}

char32_t QuadrantCharacter(unsigned pattern) { return kQuadrants[pattern & 0xF]; }

char32_t SextantCharacter(unsigned pattern) {
  pattern &= kAllSix;
  if (pattern == 0) return kSpace;
  if (pattern == kAllSix) return kFullBlock;
  if (pattern == kLeftColumn) return kLeftHalfBlock;
  if (pattern == kRightColumn) return kRightHalfBlock;
  const unsigned skipped = (pattern > kLeftColumn ? 1U : 0U) + (pattern > kRightColumn ? 1U : 0U);
  return kFirstSextant + pattern - 1 - skipped;
}

char32_t BlockCharacter(TerminalCells cells, unsigned pattern) {
  switch (cells) {
    case TerminalCells::Halves: {
      constexpr std::array<char32_t, 4> kHalves = {kSpace, U'\u2580', U'\u2584', kFullBlock};
      return kHalves[pattern & 3];
    }
    case TerminalCells::Quadrants: return QuadrantCharacter(pattern);
    case TerminalCells::Sextants: return SextantCharacter(pattern);
  }
  return kSpace;
}

CellColours ChooseColours(std::span<const Colour8> pixels) {
  const std::size_t count = std::min<std::size_t>(pixels.size(), kMostCellPixels);
  if (count == 0) return {};
  // The cell's distinct colours, in the order their pixels come.
  std::array<Colour8, kMostCellPixels> distinct{};
  std::size_t kinds = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bool known = false;
    for (std::size_t k = 0; k < kinds && !known; ++k) known = distinct[k] == pixels[i];
    if (!known) distinct[kinds++] = pixels[i];
  }
  if (kinds == 1) return {0, pixels[0], pixels[0]};
  int bestError = std::numeric_limits<int>::max();
  std::size_t bestFirst = 0, bestSecond = 1;
  for (std::size_t a = 0; a + 1 < kinds; ++a) {
    for (std::size_t b = a + 1; b < kinds; ++b) {
      int error = 0;
      for (std::size_t i = 0; i < count; ++i)
        error += std::min(Distance(pixels[i], distinct[a]), Distance(pixels[i], distinct[b]));
      if (error < bestError) {
        bestError = error;
        bestFirst = a;
        bestSecond = b;
      }
    }
  }
  // Each pixel takes the nearer colour (the first of the pair when both are as near).
  const Colour8 first = distinct[bestFirst], second = distinct[bestSecond];
  unsigned secondPattern = 0;
  int secondPixels = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (Distance(pixels[i], second) < Distance(pixels[i], first)) {
      secondPattern |= 1U << i;
      ++secondPixels;
    }
  }
  const unsigned all = (1U << count) - 1;
  const int firstPixels = static_cast<int>(count) - secondPixels;
  const bool firstPixelSecond = (secondPattern & 1U) != 0;
  if (secondPixels > firstPixels || (secondPixels == firstPixels && firstPixelSecond))
    return {all & ~secondPattern, first, second};
  return {secondPattern, second, first};
}

}  // namespace host::terminal
