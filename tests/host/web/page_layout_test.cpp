// The page's picture size: whole multiples of 640 x 480 where one of 2 or more fits, else the
// window's sharp 4:3 frame filling the height (or the width) it can.
#include "host/web/page_layout.hpp"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
  int areaWidth, areaHeight;
  host::FrameSize size;
};

class PagePictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PagePictureSize, FollowsTheWindowsRule) {
  EXPECT_EQ(host::web::PagePictureSize(GetParam().areaWidth, GetParam().areaHeight),
            GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Table, PagePictureSize,
                         ::testing::Values(
                             // A 1280 x 960 viewport less the page's heading: no multiple of 2
                             // fits; sharp 4:3 fills the height.
                             SizeCase{1280, 880, {1173, 880}}, SizeCase{1280, 960, {1280, 960}},
                             SizeCase{1920, 1000, {1280, 960}}, SizeCase{2560, 1400, {1280, 960}},
                             SizeCase{2600, 1500, {1920, 1440}},
                             // Narrow areas: the width decides.
                             SizeCase{800, 900, {800, 600}}, SizeCase{1279, 1200, {1279, 959}},
                             SizeCase{640, 480, {640, 480}}, SizeCase{0, 480, {0, 0}},
                             SizeCase{640, -1, {0, 0}}));

}  // namespace
