// The screenshot key: the shown picture goes into the pictures folder the user's settings name,
// and the title's notice says where; when it cannot be written, the notice and standard error
// say why.
#include "host/window/screenshot_key.hpp"
#include "support/console_fonts.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::TheConsoleFonts;

// A home and settings folder of its own, whose user-dirs.dirs names `pictures` (relative to
// the home) as the pictures folder; the environment is put back afterwards.
class ScreenshotKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/halvo-screenshot-key-XXXXXX";
    // mkdtemp writes the chosen name over the Xs, so it needs an array it may change, not a string
    // literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    home_ = folder;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
      const char* value = std::getenv(name);
      // Copied before the setenv calls below, which may invalidate what getenv returned. No value
      // records that the variable was unset, so that TearDown unsets it again.
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
    // A value from the desktop running the tests must not compete with the user-dirs.dirs written
    // by NamePictures.
    unsetenv("XDG_PICTURES_DIR");
    std::filesystem::create_directory(home_ + "/config");
    pixels_.assign(320 * 200, 5);
    display_.mode = 13;
    display_.width = 320;
    display_.height = 200;
    display_.pixels = pixels_;
    // Entry 5 is the colour of all 64000 pixels filled in above.
    display_.colours[5] = {63, 32, 0};
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
    std::filesystem::remove_all(home_);
  }
  // Writes $HOME unexpanded and leaves the folder itself unmade. The temporary stream closes at
  // the end of the statement, so the line is in the file before a screenshot is taken.
  void NamePictures(const std::string& pictures) {
    std::ofstream(home_ + "/config/user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/" << pictures << "\"\n";
  }

  std::string home_;
  // The names point at string literals in SetUp, which outlive the test.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::vector<uint8_t> pixels_;
  screen::Display display_;
};

TEST_F(ScreenshotKeyTest, SavesIntoThePicturesFolderAndSaysWhere) {
  NamePictures("Shots");
  host::Composer picture(TheConsoleFonts());
  // TakeScreenshot is handed the composer alone, so the display must be taken into it first.
  picture.Take(display_);
  const host::window::ScreenshotTaken taken = host::window::TakeScreenshot(picture);
  ASSERT_TRUE(taken.path.has_value()) << taken.notice;
  EXPECT_EQ(std::filesystem::path(*taken.path).parent_path(), home_ + "/Shots");
  EXPECT_GT(std::filesystem::file_size(*taken.path), 0u);
  EXPECT_EQ(taken.notice, "Halvo \u2014 screenshot saved to " + *taken.path);
  // A second one, in the same second, goes beside it.
  const host::window::ScreenshotTaken again = host::window::TakeScreenshot(picture);
  ASSERT_TRUE(again.path.has_value()) << again.notice;
  EXPECT_NE(*again.path, *taken.path);
}

TEST_F(ScreenshotKeyTest, SaysWhereItWentWhenNotInThePicturesFolder) {
  // A plain file stands where a folder is needed, so file/Shots cannot be made and the screenshot
  // falls back to the working folder.
  std::ofstream(home_ + "/file") << "not a folder";
  NamePictures("file/Shots");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directory(home_ + "/work");
  std::filesystem::current_path(home_ + "/work");
  host::Composer picture(TheConsoleFonts());
  picture.Take(display_);
  const host::window::ScreenshotTaken taken = host::window::TakeScreenshot(picture);
  // Put back before the ASSERT below, which returns at once on failure and would leave later tests
  // in a folder TearDown removes.
  std::filesystem::current_path(before);
  ASSERT_TRUE(taken.path.has_value()) << taken.notice;
  EXPECT_EQ(std::filesystem::path(*taken.path).parent_path(), home_ + "/work");
  EXPECT_EQ(taken.notice, "Halvo \u2014 screenshot saved to " + *taken.path +
                              " (in the working folder: the pictures folder " + home_ +
                              "/file/Shots cannot be made: Not a directory)");
}

TEST_F(ScreenshotKeyTest, SaysWhyWhenNoneCanBeWritten) {
  setenv("XDG_PICTURES_DIR", "/dev/null", 1);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path("/proc");  // where no file can be made
  host::Composer picture(TheConsoleFonts());
  picture.Take(display_);
  testing::internal::CaptureStderr();
  const host::window::ScreenshotTaken taken = host::window::TakeScreenshot(picture);
  // Ends the capture before the checks, so that their own messages stay out of the compared text.
  const std::string said = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(before);
  EXPECT_FALSE(taken.path.has_value());
  const std::string prefix = "Halvo \u2014 no screenshot: ";
  // ASSERT, because substr below throws when the notice is shorter than the prefix.
  ASSERT_EQ(taken.notice.compare(0, prefix.size(), prefix), 0) << taken.notice;
  const std::string why = taken.notice.substr(prefix.size());
  EXPECT_NE(why.find("/dev/null is not a folder; set XDG_PICTURES_DIR"), std::string::npos) << why;
  // The notice and standard error must give the same reason, and nothing else may be written there
  // during the call.
  EXPECT_EQ(said, "halvo: no screenshot: " + why + "\n");
}

}  // namespace
