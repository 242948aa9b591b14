// Sixel images of indexed pictures: six rows a band, each colour of a band as its run-length
// coded columns; a band without a pixel to send costs one byte, a step sends only its pixels.
#include "host/terminal/sixel.hpp"

#include <algorithm>

#include "host/kit/layout.hpp"
#include "host/terminal/cells.hpp"

namespace host::terminal {

namespace {

constexpr int kBand = 6;  // rows of one sixel

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

// `count` sixels of value `bits` (0-63), run-length coded where that is shorter.
void AppendRun(std::string& out, int bits, int count) {
  const char sixel = static_cast<char>('?' + bits);
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's sixels of a band: `columns` (ascending) are where it has dots, `bits` the dots of
// each column; `skip` empty sixels come before the band's first column. The empty stretches
// between its columns are runs of empty sixels, so a colour costs what it covers, not the width.
void AppendColourRow(std::string& out, int reg, std::span<const uint8_t> bits,
                     std::span<const int> columns, int skip) {
  out += '#';
  AppendNumber(out, reg);
  int at = -skip;  // the column the next sixel written stands at
  int run = 0, value = 0;
  for (const int x : columns) {
    const int next = bits[static_cast<std::size_t>(x)];
    if (x != at + run || next != value) {
      if (run > 0) AppendRun(out, value, run);
      at += run;
      if (x > at) AppendRun(out, 0, x - at);
      at = x;
      run = 0;
      value = next;
    }
    ++run;
  }
  if (run > 0) AppendRun(out, value, run);
}

}  // namespace

int SixelPercent(uint8_t component) { return (component * 100 + 127) / 255; }

PixelPlacement PlacePixels(int sourceWidth, int sourceHeight, const PixelGeometry& geometry,
                           Scaling scaling) {
  if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0 || geometry.rows < 2) return {};
  int width = geometry.columns * geometry.cellWidth;
  int height = (geometry.rows - 1) * geometry.cellHeight;
  if (geometry.maxWidth > 0) width = std::min(width, geometry.maxWidth);
  if (geometry.maxHeight > 0) height = std::min(height, geometry.maxHeight);
  const Rect inside = PictureRect(sourceWidth, sourceHeight, width, height, scaling);
  if (inside.width <= 0 || inside.height <= 0) return {};
  // Centred on the whole text area (the limits only shrink it).
  const int x = (geometry.columns * geometry.cellWidth - inside.width) / 2;
  const int y = ((geometry.rows - 1) * geometry.cellHeight - inside.height) / 2;
  return {x / geometry.cellWidth, y / geometry.cellHeight,
          x % geometry.cellWidth, y % geometry.cellHeight,
          inside.width,           inside.height};
}

std::vector<uint8_t> ScaleIndices(std::span<const uint8_t> indices, int width, int height,
                                  int outWidth, int outHeight) {
  if (outWidth == width && outHeight == height)
    return {indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(width * height)};
  if (outWidth >= width && outHeight >= height) {  // enlarging: each pixel from one source pixel
    std::vector<uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight);
    std::vector<int> fromX(static_cast<std::size_t>(outWidth));
    for (int x = 0; x < outWidth; ++x)
      fromX[static_cast<std::size_t>(x)] = static_cast<int>(int64_t{x} * width / outWidth);
    for (int y = 0; y < outHeight; ++y) {
      const uint8_t* row =
          indices.data() + static_cast<std::ptrdiff_t>(int64_t{y} * height / outHeight) * width;
      uint8_t* to = out.data() + static_cast<std::ptrdiff_t>(y) * outWidth;
      for (int x = 0; x < outWidth; ++x) to[x] = row[fromX[static_cast<std::size_t>(x)]];
    }
    return out;
  }
  return SamplePicture(indices, width, height, outWidth, outHeight);
}

std::vector<uint8_t> ChangedPixels(std::span<const uint8_t> indices,
                                   const std::array<Colour8, 256>& colours,
                                   std::span<const uint8_t> shownIndices,
                                   const std::array<Colour8, 256>& shownColours, bool& any) {
  std::vector<uint8_t> changed(indices.size(), 1);
  any = true;
  if (shownIndices.size() != indices.size()) return changed;
  // Each colour as one number, so that a pixel costs one comparison.
  const auto packed = [](const std::array<Colour8, 256>& table) {
    std::array<uint32_t, 256> numbers{};
    for (std::size_t i = 0; i < table.size(); ++i)
      numbers[i] = uint32_t{table[i].r} << 16 | uint32_t{table[i].g} << 8 | table[i].b;
    return numbers;
  };
  const std::array<uint32_t, 256> now = packed(colours), shown = packed(shownColours);
  uint8_t anyChanged = 0;
  if (std::equal(indices.begin(), indices.end(), shownIndices.begin())) {
    // A palette step: the same attributes, so whether a pixel changed is its attribute's say.
    std::array<uint8_t, 256> moved{};
    for (std::size_t a = 0; a < moved.size(); ++a) moved[a] = now[a] != shown[a] ? 1 : 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      changed[i] = moved[indices[i]];
      anyChanged |= changed[i];
    }
    any = anyChanged != 0;
    return changed;
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const uint8_t differs = now[indices[i]] != shown[shownIndices[i]] ? 1 : 0;
    changed[i] = differs;
    anyChanged |= differs;
  }
  any = anyChanged != 0;
  return changed;
}

std::string EncodeSixel(std::span<const uint8_t> pixels, int width, int height, int left, int top,
                        const std::array<Colour8, 256>& colours, std::span<const uint8_t> send,
                        int registers, std::string_view position) {
  std::string out;
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height)
    return out;
  const bool all = send.empty();
  const auto sent = [&](std::size_t i) { return all || send[i] != 0; };
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8);
  // The colours to send, in the order they are first met.
  std::array<bool, 256> used{};
  std::vector<uint8_t> order;
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    if (!sent(i) || used[pixels[i]]) continue;
    used[pixels[i]] = true;
    order.push_back(pixels[i]);
  }
  if (order.empty()) return out;
  registers = std::clamp(registers, 1, 256);
  const int canvasWidth = left + width, canvasHeight = top + height;
  std::vector<uint8_t> bits;
  std::array<int16_t, 256> slotOf{};
  for (std::size_t chunk = 0; chunk < order.size(); chunk += static_cast<std::size_t>(registers)) {
    const std::size_t chunkEnd =
        std::min(order.size(), chunk + static_cast<std::size_t>(registers));
    slotOf.fill(-1);
    out += position;
    out += "\x1bP0;1;0q\"1;1;";
    AppendNumber(out, canvasWidth);
    out += ';';
    AppendNumber(out, canvasHeight);
    for (std::size_t k = chunk; k < chunkEnd; ++k) {
      const Colour8 colour = colours[order[k]];
      slotOf[order[k]] = static_cast<int16_t>(k - chunk);
      out += '#';
      AppendNumber(out, static_cast<int>(k - chunk));
      out += ";2;";
      AppendNumber(out, SixelPercent(colour.r));
      out += ';';
      AppendNumber(out, SixelPercent(colour.g));
      out += ';';
      AppendNumber(out, SixelPercent(colour.b));
    }
    const std::size_t slots = chunkEnd - chunk;
    bits.assign(slots * static_cast<std::size_t>(width), 0);
    std::vector<std::vector<int>> columns(slots);  // by slot: where it has dots in this band
    std::vector<int16_t> present;
    int pendingBands = 0;  // empty bands not yet written
    bool started = false;
    for (int bandTop = 0; bandTop < canvasHeight; bandTop += kBand) {
      present.clear();
      // The band's rows of the picture, walked a column at a time so that each colour's columns
      // are met in order.
      const int firstBit = std::max(0, top - bandTop);
      const int endBit = std::min(kBand, top + height - bandTop);
      // The band's rows, and what of them to send.
      std::array<const uint8_t*, kBand> rowOf{};
      std::array<const uint8_t*, kBand> sendOf{};
      for (int bit = firstBit; bit < endBit; ++bit) {
        const std::size_t start = static_cast<std::size_t>(bandTop + bit - top) * width;
        rowOf[static_cast<std::size_t>(bit)] = pixels.data() + start;
        sendOf[static_cast<std::size_t>(bit)] = all ? nullptr : send.data() + start;
      }
      for (int x = 0; x < width; ++x) {
        // The column's colours and their dots, gathered first: each is then written once.
        std::array<int16_t, kBand> columnSlots{};
        std::array<uint8_t, kBand> columnDots{};
        int met = 0;
        for (int bit = firstBit; bit < endBit; ++bit) {
          const auto b = static_cast<std::size_t>(bit);
          if (!all && sendOf[b][x] == 0) continue;
          const int16_t slot = slotOf[rowOf[b][x]];
          if (slot < 0) continue;
          // Most often the colour of the dot above.
          int k = met - 1;
          if (k < 0 || columnSlots[static_cast<std::size_t>(k)] != slot) {
            k = 0;
            while (k < met && columnSlots[static_cast<std::size_t>(k)] != slot) ++k;
          }
          if (k == met) {
            columnSlots[static_cast<std::size_t>(k)] = slot;
            columnDots[static_cast<std::size_t>(k)] = 0;
            ++met;
          }
          columnDots[static_cast<std::size_t>(k)] |= static_cast<uint8_t>(1 << bit);
        }
        for (int k = 0; k < met; ++k) {
          const auto s = static_cast<std::size_t>(columnSlots[static_cast<std::size_t>(k)]);
          bits[s * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
              columnDots[static_cast<std::size_t>(k)];
          if (columns[s].empty()) present.push_back(static_cast<int16_t>(s));
          columns[s].push_back(x);
        }
      }
      if (present.empty()) {
        ++pendingBands;
        continue;
      }
      if (started) ++pendingBands;  // the step from the band before
      out.append(static_cast<std::size_t>(pendingBands), '-');
      pendingBands = 0;
      started = true;
      for (std::size_t p = 0; p < present.size(); ++p) {
        const auto s = static_cast<std::size_t>(present[p]);
        uint8_t* row = bits.data() + s * static_cast<std::size_t>(width);
        if (p > 0) out += '$';
        AppendColourRow(out, static_cast<int>(s),
                        std::span<const uint8_t>(row, static_cast<std::size_t>(width)), columns[s],
                        left);
        for (const int x : columns[s]) row[x] = 0;
        columns[s].clear();
      }
    }
    out += "\x1b\\";
  }
  return out;
}

}  // namespace host::terminal
