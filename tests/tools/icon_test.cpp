// The icons the build makes from the program's picture: transparent round the ring and in its
// hole, and a ring (band, hole, band down the middle) at every size, the smallest included.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Icon {
  int size = 0;
  std::vector<uint8_t> rgba;
  int Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3]; }
};

bool ReadIcon(const std::string& path, Icon& icon) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) return false;
  reader.format = PNG_FORMAT_RGBA;
  if (reader.width != reader.height) return false;
  icon.size = static_cast<int>(reader.width);
  icon.rgba.resize(PNG_IMAGE_SIZE(reader));
  return png_image_finish_read(&reader, nullptr, icon.rgba.data(), 0, nullptr) != 0;
}

class IconTest : public testing::TestWithParam<int> {};

TEST_P(IconTest, IsARingWithATransparentHole) {
  const char* build = std::getenv("HALVO_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "HALVO_BUILD_DIR names the build that made the icons";
  const std::string path =
      std::string(build) + "/icons/halvo-" + std::to_string(GetParam()) + ".png";
  Icon icon;
  ASSERT_TRUE(ReadIcon(path, icon)) << "cannot read " << path;
  ASSERT_EQ(icon.size, GetParam());
  EXPECT_EQ(icon.Alpha(0, 0), 0);
  EXPECT_EQ(icon.Alpha(icon.size - 1, icon.size - 1), 0);
  // Down the middle column: the ring's far band, the hole (mostly see-through), the near band.
  const int x = icon.size / 2;
  int farBand = -1, hole = -1, nearBand = -1, ringRows = 0;
  for (int y = 0; y < icon.size; ++y) {
    const int alpha = icon.Alpha(x, y);
    ringRows += alpha >= 128 ? 1 : 0;
    if (farBand < 0 && alpha >= 200) farBand = y;
    else if (farBand >= 0 && hole < 0 && alpha <= 100) hole = y;
    else if (hole >= 0 && nearBand < 0 && alpha >= 200) nearBand = y;
  }
  EXPECT_GE(farBand, 0) << path << ": no far side of the ring in the middle column";
  EXPECT_GE(hole, 0) << path << ": no hole below the far side";
  EXPECT_GE(nearBand, 0) << path << ": no near side below the hole";
  // The ring fills a good part of the height: at 16 pixels a flat band would be 5 rows.
  EXPECT_GE(ringRows, icon.size / 3) << path;
  // The hole's middle is clear at the sizes large enough to have one whole pixel of it.
  if (hole >= 0 && icon.size >= 48) {
    int clear = 0;
    for (int y = hole; y < icon.size && icon.Alpha(x, y) <= 100; ++y)
      clear += icon.Alpha(x, y) == 0;
    EXPECT_GT(clear, 0) << path << ": the hole is not transparent";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, testing::Values(16, 32, 48, 64, 128, 256));

}  // namespace
