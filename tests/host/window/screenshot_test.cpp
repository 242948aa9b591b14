// Screenshots as files: named as other screenshot tools name theirs, at a whole multiple of
// 640 x 480 with the picture scaled as the window scales it (square pixels, the colours shown),
// indexed where the colours fit, and into the working folder, saying why, when the pictures
// folder cannot take them.
#include "host/window/screenshot.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using host::Colour8;
using host::FrameSize;
using host::window::ScreenshotPicture;

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

TEST(ScreenshotName, IsTheDateAndTimeWithoutSpacesAndANumberWhenTaken) {
  const std::tm time = At(2026, 12, 23, 19, 0, 36);
  EXPECT_EQ(host::window::ScreenshotName(time, 1), "halvo-2026-12-23-190036.png");
  EXPECT_EQ(host::window::ScreenshotName(time, 2), "halvo-2026-12-23-190036-2.png");
  EXPECT_EQ(host::window::ScreenshotName(At(2027, 1, 2, 3, 4, 5), 13),
            "halvo-2027-01-02-030405-13.png");
}

struct SizeCase {
  int width, height;
  FrameSize expected;
};

class ScreenshotSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ScreenshotSizeTest, IsAWholeMultipleOf640By480WithEachPixelOneOrTwoAtLeast) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(host::window::ScreenshotSize(c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenshotSizeTest,
                         testing::Values(SizeCase{640, 480, {640, 480}},    // vga: one to one
                                         SizeCase{320, 200, {640, 480}},    // mcga, cga 4 colours
                                         SizeCase{640, 200, {640, 480}},    // cga 2 colours
                                         SizeCase{640, 350, {1280, 960}},   // ega
                                         SizeCase{720, 348, {1920, 1440}},  // hercules
                                         SizeCase{720, 400, {1920, 1440}},  // vga text
                                         SizeCase{640, 400, {1280, 960}}));

// A PNG read back: its size and type, pHYs, palette size and each pixel's 8-bit colour.
struct ReadPng {
  int width = 0, height = 0, colourType = -1, paletteSize = 0;
  png_uint_32 perUnitX = 0, perUnitY = 0;
  std::vector<Colour8> pixels;
  Colour8 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

ReadPng Read(const std::string& path) {
  ReadPng read;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return read;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  read.width = static_cast<int>(png_get_image_width(png, info));
  read.height = static_cast<int>(png_get_image_height(png, info));
  read.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  if (png_get_PLTE(png, info, &palette, &read.paletteSize) == 0) read.paletteSize = 0;
  int unit = 0;
  png_get_pHYs(png, info, &read.perUnitX, &read.perUnitY, &unit);
  png_set_expand(png);
  png_read_update_info(png, info);
  std::vector<png_byte> bytes(static_cast<std::size_t>(read.width * read.height * 3));
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(read.height));
  for (int y = 0; y < read.height; ++y) rows.push_back(bytes.data() + y * read.width * 3);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  read.pixels.reserve(bytes.size() / 3);
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    read.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return read;
}

// A folder of its own for the files, removed afterwards.
class SaveScreenshotTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/halvo-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::array<Colour8, 256> colours_{};
};

TEST_F(SaveScreenshotTest, ShowsEgaAt4To3WithSquarePixelsScaledAsTheWindowScales) {
  // 640 x 350: attribute 1 above row 175, attribute 2 from it on; a column of 3 at x = 10.
  colours_[1] = {255, 0, 0};
  colours_[2] = {0, 0, 255};
  colours_[3] = {255, 255, 255};
  std::vector<uint8_t> indices(640 * 350, 1);
  for (int y = 175; y < 350; ++y)
    for (int x = 0; x < 640; ++x) indices[static_cast<std::size_t>(y * 640 + x)] = 2;
  for (int y = 0; y < 350; ++y) indices[static_cast<std::size_t>(y * 640 + 10)] = 3;
  const auto saved = host::window::SaveScreenshot({640, 350, indices, &colours_}, folder_,
                                                  "/nonexistent", At(2026, 1, 1, 0, 0, 0));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->path, folder_ + "/halvo-2026-01-01-000000.png");
  EXPECT_EQ(saved->note, "");
  const ReadPng png = Read(saved->path);
  EXPECT_EQ(png.width, 1280);
  EXPECT_EQ(png.height, 960);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.perUnitX, png.perUnitY);
  // Columns doubled exactly: the column of 3 is output columns 20 and 21.
  for (const int x : {20, 21}) EXPECT_EQ(png.At(x, 100), colours_[3]);
  EXPECT_EQ(png.At(19, 100), colours_[1]);
  EXPECT_EQ(png.At(22, 100), colours_[1]);
  // Rows 2.74 times: source row 175 starts at output row 480 exactly; all above are 1, all
  // below 2, and no row shows anything but the two and their blend.
  EXPECT_EQ(png.At(200, 479), colours_[1]);
  EXPECT_EQ(png.At(200, 480), colours_[2]);
  std::map<int, int> rowsOf;  // blue -> rows
  for (int y = 0; y < 960; ++y) {
    const Colour8 shown = png.At(200, y);
    EXPECT_EQ(shown.g, 0) << y;
    EXPECT_EQ(shown.r + shown.b, 255) << y;
    ++rowsOf[shown.b];
  }
  EXPECT_EQ(rowsOf[0], 480);
  EXPECT_EQ(rowsOf[255], 480);
}

TEST_F(SaveScreenshotTest, IsInFullColourWhereTheBlendsNeedMoreThan256) {
  // 320 x 200 of every attribute in turn down the rows, each a colour of its own: the blended
  // rows between them make more colours than a palette holds.
  for (std::size_t i = 0; i < colours_.size(); ++i)
    colours_[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 128};
  std::vector<uint8_t> indices(320 * 200);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i / 320 * 7);
  const auto saved = host::window::SaveScreenshot({320, 200, indices, &colours_}, folder_,
                                                  "/nonexistent", At(2026, 1, 1, 0, 0, 0));
  ASSERT_TRUE(saved) << saved.error();
  const ReadPng png = Read(saved->path);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.At(0, 0), colours_[0]);
  EXPECT_EQ(png.At(639, 479), colours_[static_cast<uint8_t>(199 * 7)]);
}

TEST_F(SaveScreenshotTest, GoesToTheWorkingFolderWhenThePicturesFolderCannotTakeIt) {
  std::vector<uint8_t> indices(320 * 200, 0);
  const ScreenshotPicture picture{320, 200, indices, &colours_};
  const std::tm time = At(2026, 12, 23, 19, 0, 36);
  std::filesystem::create_directory(folder_ + "/work");
  std::filesystem::create_directory(folder_ + "/plain");
  struct Case {
    std::optional<std::string> folder;
    std::string note;
  };
  const std::string work = folder_ + "/work";
  const Case cases[] = {
      {std::nullopt, "in the working folder: HOME is not set"},
      {"/dev/null", "in the working folder: the pictures folder /dev/null is not a folder"},
      {folder_ + "/plain/file/Shots", "in the working folder: the pictures folder " + folder_ +
                                          "/plain/file/Shots cannot be made: Not a directory"},
  };
  std::FILE* file = std::fopen((folder_ + "/plain/file").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  int attempt = 1;
  for (const Case& c : cases) {
    const auto saved = host::window::SaveScreenshot(picture, c.folder, work, time);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->path, work + "/" + host::window::ScreenshotName(time, attempt++));
    EXPECT_EQ(saved->note, c.note);
    EXPECT_TRUE(std::filesystem::is_regular_file(saved->path));
  }
  // A missing pictures folder is made.
  const auto made = host::window::SaveScreenshot(picture, folder_ + "/Shots", work, time);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->path, folder_ + "/Shots/halvo-2026-12-23-190036.png");
  // Neither folder can take it: the error says what failed and what to do.
  const auto neither =
      host::window::SaveScreenshot(picture, "/dev/null", "/proc/no-such-folder", time);
  ASSERT_FALSE(neither);
  EXPECT_EQ(neither.error(),
            "cannot write /proc/no-such-folder/halvo-2026-12-23-190036.png: its folder "
            "/proc/no-such-folder does not exist; create it first or give another path (the "
            "pictures folder /dev/null is not a folder; set XDG_PICTURES_DIR to a folder you can "
            "write to)");
  // Each went into place whole: no temporary is left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(work))
    EXPECT_EQ(entry.path().filename().string().rfind("halvo-", 0), 0u) << entry.path();
  const auto empty = host::window::SaveScreenshot({0, 0, {}, &colours_}, folder_, work, time);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "there is no picture to save yet");
}

TEST(PicturesFolder, FollowsTheEnvironmentThenTheSettingsThenTheHome) {
  char folder[] = "/tmp/halvo-pictures-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string home = folder;
  std::map<std::string, std::string> environment{{"HOME", home}};
  const auto read = [&] {
    return host::window::PicturesFolder([&](const char* name) -> const char* {
      const auto found = environment.find(name);
      return found == environment.end() ? nullptr : found->second.c_str();
    });
  };
  EXPECT_EQ(read(), home);  // no Pictures folder
  std::filesystem::create_directory(home + "/Pictures");
  EXPECT_EQ(read(), home + "/Pictures");
  std::filesystem::create_directory(home + "/.config");
  {
    std::FILE* dirs = std::fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(dirs, nullptr);
    std::fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", dirs);
    std::fclose(dirs);
  }
  EXPECT_EQ(read(), home + "/Bilder");
  environment["XDG_PICTURES_DIR"] = "/dev/null";
  EXPECT_EQ(read(), "/dev/null");
  environment["XDG_PICTURES_DIR"] = "relative";  // not a folder xdg-user-dir would name
  EXPECT_EQ(read(), home + "/Bilder");
  environment.erase("XDG_PICTURES_DIR");
  environment.erase("HOME");
  EXPECT_EQ(read(), std::nullopt);
  std::filesystem::remove_all(home);
}

}  // namespace
