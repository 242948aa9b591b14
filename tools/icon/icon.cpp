// halvo-icon, a build step: makes the program's icons from a picture halvo-capture wrote. The
// ring is cut out of its background (which becomes transparent, the hole too), centred in a
// square and scaled down by area averaging to each size. At the small sizes the ring, seen
// from the side as a flat band, is stretched upwards so that its hole still shows.
//   halvo-icon PICTURE.png OUTPUT_PREFIX RAW_SIZE SIZE...
// writes OUTPUT_PREFIX-SIZE.png for each size and OUTPUT_PREFIX-RAW_SIZE.rgba, the raw RGBA
// rows the window's icon is built from. The picture must have square pixels (mode 12 has).
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // row by row
};

constexpr double kMargin = 0.04;  // of the square's side, on each side of the ring
// Icons this small or smaller show the ring stretched upwards by up to kMostStretch, so that it
// fills more of the square's height: seen from the side it is a band a third as tall as wide,
// which at 16 pixels leaves its hole a row or two.
constexpr int kLargestStretchedIcon = 32;
constexpr double kMostStretch = 2.0;

bool ReadPng(const std::string& path, Image& image) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) return false;
  reader.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.rgba.resize(PNG_IMAGE_SIZE(reader));
  return png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const Image& image) {
  png_image writer{};
  writer.version = PNG_IMAGE_VERSION;
  writer.width = static_cast<png_uint_32>(image.width);
  writer.height = static_cast<png_uint_32>(image.height);
  writer.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&writer, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

// Gives label `label` to every unlabelled background pixel connected to the pixels in `pending`
// (those of the background among them) and returns how many it labelled. The background is the
// colour (not the opacity) of the top left pixel; 0 in `labels` is no label yet.
int FloodBackground(const Image& image, std::vector<int> pending, std::vector<int>& labels,
                    int label) {
  const int width = image.width, height = image.height;
  const auto isBackground = [&](int at) {
    return std::memcmp(&image.rgba[at * 4], &image.rgba[0], 3) == 0;
  };
  int count = 0;
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    if (labels[at] != 0 || !isBackground(at)) continue;
    labels[at] = label;
    ++count;
    const int x = at % width, y = at / width;
    if (x > 0) pending.push_back(at - 1);
    if (x + 1 < width) pending.push_back(at + 1);
    if (y > 0) pending.push_back(at - width);
    if (y + 1 < height) pending.push_back(at + width);
  }
  return count;
}

// Makes the background transparent: what is reached from the picture's edges, and the ring's
// hole, the largest patch of background the ring encloses. The thin tile frames inside the ring
// stay, as the program shows them.
void CutOut(Image& image) {
  const int width = image.width, height = image.height;
  constexpr int kOutside = 1;
  std::vector<int> labels(static_cast<std::size_t>(width) * height, 0);
  std::vector<int> edges;
  for (int x = 0; x < width; ++x) edges.insert(edges.end(), {x, (height - 1) * width + x});
  for (int y = 0; y < height; ++y) edges.insert(edges.end(), {y * width, y * width + width - 1});
  FloodBackground(image, edges, labels, kOutside);
  int hole = 0, holeSize = 0, next = kOutside + 1;
  for (int at = 0; at < width * height; ++at) {
    const int size = FloodBackground(image, {at}, labels, next);
    if (size == 0) continue;
    if (size > holeSize) hole = next, holeSize = size;
    ++next;
  }
  for (std::size_t at = 0; at < labels.size(); ++at)
    if (labels[at] == kOutside || (hole != 0 && labels[at] == hole)) image.rgba[at * 4 + 3] = 0;
}

// The share of the source span [from, to) that source pixel `pixel` covers.
double Overlap(double from, double to, int pixel) {
  return std::max(0.0, std::min(to, pixel + 1.0) - std::max(from, static_cast<double>(pixel)));
}

// The area of `width` x `height` source pixels at (left, top), scaled to a square of `size` by
// averaging the source pixels each target pixel covers (colours weighted by their opacity).
Image Scaled(const Image& source, double left, double top, double width, double height, int size) {
  Image out{size, size, std::vector<uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  const double stepX = width / size, stepY = height / size;
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      const double x0 = left + tx * stepX, y0 = top + ty * stepY;
      double colour[3] = {0, 0, 0}, alpha = 0;
      for (int sy = std::max(0, static_cast<int>(std::floor(y0)));
           sy < std::min(source.height, static_cast<int>(std::ceil(y0 + stepY))); ++sy) {
        const double wy = Overlap(y0, y0 + stepY, sy);
        for (int sx = std::max(0, static_cast<int>(std::floor(x0)));
             sx < std::min(source.width, static_cast<int>(std::ceil(x0 + stepX))); ++sx) {
          const uint8_t* pixel =
              &source.rgba[(static_cast<std::size_t>(sy) * source.width + sx) * 4];
          const double weight = wy * Overlap(x0, x0 + stepX, sx) * pixel[3] / 255.0;
          for (int c = 0; c < 3; ++c) colour[c] += weight * pixel[c];
          alpha += weight;
        }
      }
      uint8_t* target = &out.rgba[(static_cast<std::size_t>(ty) * size + tx) * 4];
      if (alpha > 0)
        for (int c = 0; c < 3; ++c)
          target[c] = static_cast<uint8_t>(std::lround(colour[c] / alpha));
      target[3] = static_cast<uint8_t>(std::lround(std::min(1.0, alpha / (stepX * stepY)) * 255));
    }
  }
  return out;
}

std::optional<int> Size(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 1024)
    return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: halvo-icon PICTURE.png OUTPUT_PREFIX RAW_SIZE SIZE...\n";
    return 2;
  }
  Image picture;
  if (!ReadPng(argv[1], picture)) {
    std::cerr << "halvo-icon: cannot read the picture " << argv[1] << "\n";
    return 1;
  }
  CutOut(picture);
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + 3] != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) {
    std::cerr << "halvo-icon: " << argv[1] << " shows no ring, only its background\n";
    return 1;
  }
  const double ringWidth = right - left + 1, ringHeight = bottom - top + 1;
  const double side = std::max(ringWidth, ringHeight) / (1 - 2 * kMargin);
  // The source area an icon of `size` shows: the square round the ring, or for a small icon as
  // much less of the height as fills it with the ring, stretched by at most kMostStretch.
  const auto iconOf = [&](int size) {
    const double height = size > kLargestStretchedIcon
                              ? side
                              : std::max(side / kMostStretch, ringHeight / (1 - 2 * kMargin));
    return Scaled(picture, (left + right + 1) / 2.0 - side / 2,
                  (top + bottom + 1) / 2.0 - height / 2, side, height, size);
  };
  const std::string prefix = argv[2];
  const auto raw = Size(argv[3]);
  if (!raw) {
    std::cerr << "halvo-icon: the raw size " << argv[3] << " is not a size from 1 to 1024\n";
    return 2;
  }
  const Image window = iconOf(*raw);
  const std::string rawPath = prefix + "-" + argv[3] + ".rgba";
  std::FILE* file = std::fopen(rawPath.c_str(), "wb");
  const bool written = file != nullptr && std::fwrite(window.rgba.data(), 1, window.rgba.size(),
                                                      file) == window.rgba.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::cerr << "halvo-icon: cannot write " << rawPath << "\n";
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const auto size = Size(argv[i]);
    const std::string path = prefix + "-" + argv[i] + ".png";
    if (!size || !WritePng(path, iconOf(*size))) {
      std::cerr << "halvo-icon: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
