// Sixel images of indexed pictures: six rows a band, each colour of a band as its run-length
// coded columns; a band without a pixel to send costs one byte, a step sends only its pixels.
// Each band's rows are found once for a picture (a stretch of equal columns at a time) and kept:
// a palette step writes the rows of the attributes whose colour moved, as they are.
#include "host/terminal/sixel.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/kit/picture/layout.hpp"
#include "host/terminal/cells.hpp"

namespace host::terminal {

namespace {

constexpr int kBand = 6;            // rows of one sixel
constexpr uint16_t kNotSent = 256;  // the attribute of a pixel not sent

// Writers into room made beforehand: each returns where the next byte goes.
char* PutNumber(char* at, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

char* PutText(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// `count` (> 0) sixels of value `bits` (0-63), run-length coded where that is shorter.
char* PutRun(char* at, int bits, int count) {
  const char sixel = static_cast<char>('?' + bits);
  if (count > 3) {
    *at++ = '!';
    at = PutNumber(at, count);
    *at++ = sixel;
    return at;
  }
  for (int k = 0; k < count; ++k) *at++ = sixel;
  return at;
}

// At most what one colour's sixels of a band `width` wide take after `skip` empty ones: a run of
// fewer than four sixels is a byte each, a longer one at most two bytes and its count's digits.
std::size_t RowRoom(int width) { return 2 * static_cast<std::size_t>(width) + 32; }

// Room for `more` bytes after the first `size` of `out`, which only grows (its bytes past `size`
// are scratch); where they go.
char* Room(std::string& out, std::size_t size, std::size_t more) {
  if (size + more > out.size()) out.resize(std::max(out.size() * 2, size + more));
  return out.data() + size;
}

// Eight bytes from `at`, the first in the lowest bits whatever the machine's byte order.
uint64_t LoadEight(const uint8_t* at) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, sizeof word);
  } else {
    for (int k = 0; k < 8; ++k) word |= uint64_t{at[k]} << (8 * k);
  }
  return word;
}

// The high bit of each byte of `word` that is not zero, the others clear.
uint64_t NonZeroBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fU;
  return (((word & kLow7) + kLow7) | word) & ~kLow7;
}

// Writes the columns where a column of the band's `lines` (and of `marks`, when there are any)
// differs from the one before it, 0 first: between two of them each column is the same.
void ColumnChanges(std::span<const uint8_t* const> lines, std::span<const uint8_t* const> marks,
                   int width, std::vector<int>& changes) {
  changes.clear();
  changes.push_back(0);
  int x = 1;
  for (; x + 8 <= width; x += 8) {  // columns x to x + 7 against x - 1 to x + 6
    uint64_t differs = 0;
    for (const uint8_t* line : lines) differs |= LoadEight(line + x) ^ LoadEight(line + x - 1);
    for (const uint8_t* line : marks) differs |= LoadEight(line + x) ^ LoadEight(line + x - 1);
    for (uint64_t at = NonZeroBytes(differs); at != 0; at &= at - 1)
      changes.push_back(x + std::countr_zero(at) / 8);
  }
  for (; x < width; ++x) {
    bool differs = false;
    for (const uint8_t* line : lines) differs = differs || line[x] != line[x - 1];
    for (const uint8_t* line : marks) differs = differs || line[x] != line[x - 1];
    if (differs) changes.push_back(x);
  }
  changes.push_back(width);
}

}  // namespace

int SixelPercent(uint8_t component) { return (component * 100 + 127) / 255; }

PixelPlacement PlacePixels(int sourceWidth, int sourceHeight, const PixelGeometry& geometry,
                           Scaling scaling) {
  if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0 || geometry.rows < 2 ||
      geometry.columns < 1)
    return {};
  // In 64 bits: a pty may report any 16-bit size, a terminal any 32-bit one.
  const int64_t areaWidth = int64_t{geometry.columns} * geometry.cellWidth;
  const int64_t areaHeight = int64_t{geometry.rows - 1} * geometry.cellHeight;
  int64_t width = std::min<int64_t>(areaWidth, kMostPictureSide);
  int64_t height = std::min<int64_t>(areaHeight, kMostPictureSide);
  // The image starts at a cell's corner, the picture up to a cell less a pixel into it: the
  // whole image stays within the terminal's largest.
  if (geometry.maxWidth > 0)
    width = std::min<int64_t>(width, geometry.maxWidth - (geometry.cellWidth - 1));
  if (geometry.maxHeight > 0)
    height = std::min<int64_t>(height, geometry.maxHeight - (geometry.cellHeight - 1));
  // Within the most pixels, the shape kept: each side shrunk by the square root of the excess.
  if (width * height > kMostPicturePixels) {
    const double shrink =
        std::sqrt(static_cast<double>(kMostPicturePixels) / static_cast<double>(width * height));
    width = static_cast<int64_t>(static_cast<double>(width) * shrink);
    height = static_cast<int64_t>(static_cast<double>(height) * shrink);
  }
  const Rect inside = PictureRect(sourceWidth, sourceHeight, static_cast<int>(width),
                                  static_cast<int>(height), scaling);
  if (inside.width <= 0 || inside.height <= 0) return {};
  // Centred on the whole text area (the limits only shrink it).
  const int64_t x = (areaWidth - inside.width) / 2;
  const int64_t y = (areaHeight - inside.height) / 2;
  return {static_cast<int>(x / geometry.cellWidth),
          static_cast<int>(y / geometry.cellHeight),
          static_cast<int>(x % geometry.cellWidth),
          static_cast<int>(y % geometry.cellHeight),
          inside.width,
          inside.height};
}

std::vector<uint8_t> ScaleIndices(std::span<const uint8_t> indices, int width, int height,
                                  int outWidth, int outHeight) {
  if (outWidth == width && outHeight == height)
    return {indices.begin(),
            indices.begin() + static_cast<std::ptrdiff_t>(int64_t{width} * height)};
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
  // Plain pointers, so that the stores (of bytes, which may alias anything) do not make every
  // pixel read the vector's pointer and its mark back.
  uint8_t* const marks = changed.data();
  const uint8_t* const from = indices.data();
  const uint8_t* const before = shownIndices.data();
  uint8_t anyChanged = 0;
  if (std::equal(indices.begin(), indices.end(), shownIndices.begin())) {
    // A palette step: the same attributes, so whether a pixel changed is its attribute's say.
    std::array<uint8_t, 256> moved{};
    for (std::size_t a = 0; a < moved.size(); ++a) moved[a] = now[a] != shown[a] ? 1 : 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      const uint8_t differs = moved[from[i]];
      marks[i] = differs;
      anyChanged |= differs;
    }
    any = anyChanged != 0;
    return changed;
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const uint8_t differs = now[from[i]] != shown[before[i]] ? 1 : 0;
    marks[i] = differs;
    anyChanged |= differs;
  }
  any = anyChanged != 0;
  return changed;
}

std::array<bool, 256> MovedAttributes(const std::array<Colour8, 256>& colours,
                                      const std::array<Colour8, 256>& shownColours, bool& any) {
  std::array<bool, 256> moved{};
  any = false;
  for (std::size_t a = 0; a < moved.size(); ++a) {
    moved[a] = colours[a].r != shownColours[a].r || colours[a].g != shownColours[a].g ||
               colours[a].b != shownColours[a].b;
    any = any || moved[a];
  }
  return moved;
}

// Each band: the columns where it changes found eight at a time, each stretch of equal columns
// then a run of every attribute sent in it (joined to that attribute's run before when it goes
// on with the same dots), and each attribute met written as its runs, in the order met.
void SixelEncoder::FindRows(const Picture& picture, const uint8_t* marks,
                            const std::array<std::array<uint16_t, 256>, 2>& target,
                            BandRows& found) {
  const int width = picture.width;
  const auto stride = static_cast<std::size_t>(width);
  const int canvasHeight = picture.top + picture.height;
  found.firstRow.clear();
  found.rows.clear();
  found.textSize = 0;
  for (int bandTop = 0; bandTop < canvasHeight; bandTop += kBand) {
    found.firstRow.push_back(static_cast<uint32_t>(found.rows.size()));
    const int firstBit = std::max(0, picture.top - bandTop);
    const int endBit = std::min(kBand, canvasHeight - bandTop);
    const auto rows = static_cast<std::size_t>(std::max(0, endBit - firstBit));
    if (rows == 0) continue;
    std::array<const uint8_t*, kBand> lines{}, marked{};
    for (int bit = firstBit; bit < endBit; ++bit) {
      const std::size_t start = static_cast<std::size_t>(bandTop + bit - picture.top) * stride;
      lines[static_cast<std::size_t>(bit - firstBit)] = picture.pixels + start;
      if (marks != nullptr) marked[static_cast<std::size_t>(bit - firstBit)] = marks + start;
    }
    ColumnChanges({lines.data(), rows}, {marked.data(), marks != nullptr ? rows : 0}, width,
                  changes_);
    present_.clear();
    for (std::size_t c = 0; c + 1 < changes_.size(); ++c) {
      const int start = changes_[c], end = changes_[c + 1];
      // The column's attributes sent and their dots (most often the attribute of the dot above).
      std::array<uint16_t, kBand> met{};
      std::array<uint8_t, kBand> dots{};
      std::size_t count = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t isMarked = marks == nullptr || marked[r][start] != 0 ? 1 : 0;
        const uint16_t attribute = target[isMarked][lines[r][start]];
        if (attribute == kNotSent) continue;
        std::size_t k = count;
        if (count > 0 && met[count - 1] == attribute) {
          k = count - 1;
        } else {
          for (std::size_t j = 0; j < count; ++j)
            if (met[j] == attribute) k = j;
        }
        if (k == count) {
          met[count] = attribute;
          dots[count++] = 0;
        }
        dots[k] |= static_cast<uint8_t>(1 << (static_cast<int>(r) + firstBit));
      }
      for (std::size_t k = 0; k < count; ++k) {
        std::vector<Run>& runs = runs_[met[k]];
        if (runs.empty()) {
          present_.push_back(static_cast<uint8_t>(met[k]));
        } else if (runs.back().end == start && runs.back().dots == dots[k]) {
          runs.back().end = end;
          continue;
        }
        runs.push_back({start, end, dots[k]});
      }
    }
    for (const uint8_t attribute : present_) {
      char* const from = Room(found.text, found.textSize, RowRoom(width));
      char* at = from;
      int column = -picture.left;  // where the next sixel written stands
      std::vector<Run>& runs = runs_[attribute];
      for (const Run& run : runs) {
        if (run.start > column) at = PutRun(at, 0, run.start - column);
        at = PutRun(at, run.dots, run.end - run.start);
        column = run.end;
      }
      runs.clear();
      found.rows.push_back(
          {attribute, static_cast<uint32_t>(found.textSize), static_cast<uint32_t>(at - from)});
      found.textSize += static_cast<std::size_t>(at - from);
    }
  }
  found.firstRow.push_back(static_cast<uint32_t>(found.rows.size()));
}

std::string_view SixelEncoder::Emit(const BandRows& found, const std::array<bool, 256>* sent,
                                    const Picture& picture, const std::array<Colour8, 256>& colours,
                                    int registers, std::string_view position) {
  const auto isSent = [&](uint16_t attribute) { return sent == nullptr || (*sent)[attribute]; };
  // The registers in the order the colours are met.
  slotOf_.fill(-1);
  order_.clear();
  for (const Row& row : found.rows) {
    if (!isSent(row.attribute) || slotOf_[row.attribute] >= 0) continue;
    slotOf_[row.attribute] = static_cast<int16_t>(order_.size());
    order_.push_back(static_cast<uint8_t>(row.attribute));
  }
  std::size_t size = 0;
  const auto step = static_cast<std::size_t>(std::clamp(registers, 1, 256));
  // An image for each `registers` colours.
  for (std::size_t first = 0; first < order_.size(); first += step) {
    const std::size_t last = std::min(order_.size(), first + step);
    char* at = Room(out_, size, position.size() + 48 + (last - first) * 20);
    at = PutText(at, position);
    at = PutText(at, "\x1bP0;1;0q\"1;1;");
    at = PutNumber(at, picture.left + picture.width);
    *at++ = ';';
    at = PutNumber(at, picture.top + picture.height);
    for (std::size_t k = first; k < last; ++k) {
      const Colour8 colour = colours[order_[k]];
      *at++ = '#';
      at = PutNumber(at, static_cast<int>(k - first));
      at = PutText(at, ";2;");
      at = PutNumber(at, SixelPercent(colour.r));
      *at++ = ';';
      at = PutNumber(at, SixelPercent(colour.g));
      *at++ = ';';
      at = PutNumber(at, SixelPercent(colour.b));
    }
    size = static_cast<std::size_t>(at - out_.data());
    int pendingBands = 0;  // bands since the last one written
    bool started = false;
    for (std::size_t band = 0; band + 1 < found.firstRow.size(); ++band) {
      ++pendingBands;
      bool bandStarted = false;
      for (uint32_t r = found.firstRow[band]; r < found.firstRow[band + 1]; ++r) {
        const Row& row = found.rows[r];
        if (!isSent(row.attribute)) continue;
        const auto slot = static_cast<std::size_t>(slotOf_[row.attribute]);
        if (slot < first || slot >= last) continue;
        at = Room(out_, size, row.size + static_cast<std::size_t>(pendingBands) + 8);
        if (bandStarted) {
          *at++ = '$';  // the band's next colour, from its first column
        } else {
          // The steps down from the last band written (the image starts on the first).
          const int steps = started ? pendingBands : pendingBands - 1;
          at = static_cast<char*>(std::memset(at, '-', static_cast<std::size_t>(steps))) + steps;
          pendingBands = 0;
          started = true;
          bandStarted = true;
        }
        *at++ = '#';
        at = PutNumber(at, static_cast<int>(slot - first));
        at = PutText(at, std::string_view(found.text.data() + row.start, row.size));
        size = static_cast<std::size_t>(at - out_.data());
      }
    }
    at = Room(out_, size, 2);
    at = PutText(at, "\x1b\\");
    size = static_cast<std::size_t>(at - out_.data());
  }
  return {out_.data(), size};
}

std::string_view SixelEncoder::Encode(std::span<const uint8_t> pixels, int width, int height,
                                      int left, int top, const std::array<Colour8, 256>& colours,
                                      SixelSend send, int registers, std::string_view position) {
  const std::size_t count =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (width <= 0 || height <= 0 || left < 0 || top < 0 || pixels.size() < count ||
      (!send.pixels.empty() && send.pixels.size() < count))
    return {};
  const Picture picture{pixels.data(), width, height, left, top};
  std::array<std::array<uint16_t, 256>, 2> target{};
  target[0].fill(kNotSent);
  for (std::size_t a = 0; a < 256; ++a) target[1][a] = static_cast<uint16_t>(a);
  if (!send.pixels.empty()) {  // the marks decide: rows of this image only
    FindRows(picture, send.pixels.data(), target, marked_);
    return Emit(marked_, nullptr, picture, colours, registers, position);
  }
  // Every attribute's rows, found again only for a new picture: a palette step picks from them.
  const bool same = shownWidth_ == width && shownHeight_ == height && shownLeft_ == left &&
                    shownTop_ == top && shown_.size() == count &&
                    std::equal(shown_.begin(), shown_.end(), pixels.begin());
  if (!same) {
    shown_.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count));
    shownWidth_ = width;
    shownHeight_ = height;
    shownLeft_ = left;
    shownTop_ = top;
    FindRows({shown_.data(), width, height, left, top}, nullptr, target, picture_);
  }
  return Emit(picture_, send.attributes, picture, colours, registers, position);
}

std::string EncodeSixel(std::span<const uint8_t> pixels, int width, int height, int left, int top,
                        const std::array<Colour8, 256>& colours, std::span<const uint8_t> send,
                        int registers, std::string_view position) {
  SixelEncoder encoder;
  return std::string(encoder.Encode(pixels, width, height, left, top, colours, {send, nullptr},
                                    registers, position));
}

}  // namespace host::terminal
