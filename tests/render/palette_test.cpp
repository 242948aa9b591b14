// The rotation colour list for each mode family, and when the palette is left alone.
#include <algorithm>
#include <set>

#include "picture_fixture.hpp"

namespace {

using screen::Adapter;
using testing_support::PictureSetup;

// Runs only the steps that lead to the colour list, so each test can compare
// state::rotationPalette and the machine's palette with exact values and no tile is painted.
class RotationList : public testing_support::PictureTest {
 protected:
  // The profile, the mode switch and the list, without any surface.
  void PrepareList(const PictureSetup& setup) {
    PowerOnWithProfile(setup);
    // Set by hand because no surface is built here. The tile count bounds how much of the list the
    // rotation uses, so it has to be in place before PreparePalette.
    state::tileCount = 112;
    screen::SetScreenMode(setup.mode);
    render::PreparePalette();
  }
  static std::vector<int32_t> List(std::size_t size) {
    return {state::rotationPalette.begin(),
            state::rotationPalette.begin() + static_cast<long>(size)};
  }
  // Zero stands for unwritten, which relies on the state reset in PowerOnWithProfile. A size of 0
  // checks the whole list.
  static bool RestUnwritten(std::size_t size) {
    return std::all_of(state::rotationPalette.begin() + static_cast<long>(size),
                       state::rotationPalette.end(), [](int32_t value) { return value == 0; });
  }
};

TEST_F(RotationList, ColourNumbersChangeTheBrightBitFastest) {
  for (const int16_t mode : std::initializer_list<int16_t>{1, 2, 7, 8}) {
    SCOPED_TRACE(mode);
    PrepareList({"", Adapter::Vga, 12, mode});
    // The bits of the index add 8, 4, 1 and 2, lowest bit first: entry 11 is binary 1011, giving 8
    // + 4 + 2 = 14.
    EXPECT_EQ(List(16),
              (std::vector<int32_t>{0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15}));
    EXPECT_TRUE(RestUnwritten(16));
  }
}

TEST_F(RotationList, SixBitColoursComeInEightRunsOfEight) {
  // The same mode on two adapters with different colour counts must still give the same 64
  // entries.
  for (const PictureSetup& setup :
       {PictureSetup{"", Adapter::Ega, 9, 9}, PictureSetup{"", Adapter::Ega64, 8, 9}}) {
    PrepareList(setup);
    SCOPED_TRACE(state::profile.colourCount);
    const std::vector<int32_t> list = List(64);
    // The run number's bits add 32, 8 and 16, lowest first. Entry 43 is run 5, place 3: 32 + 16 +
    // 3 = 51.
    const int32_t runStarts[] = {0, 32, 8, 40, 16, 48, 24, 56};
    for (int run = 0; run < 8; ++run)
      for (int k = 0; k < 8; ++k)
        EXPECT_EQ(list[static_cast<std::size_t>(run * 8 + k)], runStarts[run] + k);
    EXPECT_TRUE(RestUnwritten(64));
  }
}

TEST_F(RotationList, SixLevelsPerComponentRedFastestBlueSlowest) {
  for (const int16_t mode : std::initializer_list<int16_t>{11, 12, 13}) {
    SCOPED_TRACE(mode);
    PrepareList({"", Adapter::Vga, 12, mode});
    const std::vector<int32_t> list = List(216);
    // Red sits in the low byte, green in the next, blue above. With levels r, g, b from 0 to 5,
    // the index is r + 6g + 36b, so entry 6 is the first step of green and entry 36 the first of
    // blue.
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + 7),
              (std::vector<int32_t>{0, 11, 22, 33, 44, 55, 11 * 256}));
    EXPECT_EQ(list[36], 11 * 65536);
    EXPECT_EQ(list[215], 55 * 65536 + 55 * 256 + 55);
    const std::set<int32_t> distinct(list.begin(), list.end());
    // 216 is 6 x 6 x 6, so no combination may occur twice.
    EXPECT_EQ(distinct.size(), 216U);
    for (const int32_t value : list)
      for (const int32_t level : {value & 0xFF, (value >> 8) & 0xFF, value >> 16})
        EXPECT_EQ(level % 11, 0);
    EXPECT_TRUE(RestUnwritten(216));
  }
}

TEST_F(RotationList, WithoutAPaletteNothingIsWrittenOrChanged) {
  for (const PictureSetup& setup : {PictureSetup{"mode1 cga", Adapter::Cga, 1, 1},
                                    PictureSetup{"mode1 mcga", Adapter::Mcga, 13, 1},
                                    PictureSetup{"mode2 cga", Adapter::Cga, 1, 2},
                                    PictureSetup{"mode3", Adapter::Hercules, 3, 3},
                                    PictureSetup{"mode10", Adapter::EgaMono, 10, 10}}) {
    SCOPED_TRACE(setup.name);
    PrepareList(setup);
    EXPECT_EQ(state::profile.paletteSize, 0);
    EXPECT_TRUE(RestUnwritten(0));
    EXPECT_EQ(screen::TheMachine().video.palette,
              screen::DefaultPalette(setup.mode, setup.adapter));
  }
}

TEST_F(RotationList, TwoColourModesBuildTheirListButLeaveThePalette) {
  for (const PictureSetup& setup : {PictureSetup{"mode2", Adapter::Vga, 12, 2},
                                    PictureSetup{"mode11", Adapter::Mcga, 13, 11}}) {
    SCOPED_TRACE(setup.name);
    PrepareList(setup);
    const auto size = static_cast<std::size_t>(state::profile.paletteSize);
    // A nonzero last entry shows that the list was filled to its end; RestUnwritten alone would
    // also pass on an empty list.
    EXPECT_NE(state::rotationPalette[size - 1], 0);
    EXPECT_TRUE(RestUnwritten(size));
    EXPECT_EQ(screen::TheMachine().video.palette,
              screen::DefaultPalette(setup.mode, setup.adapter));
    EXPECT_EQ(render::RotationOffset(), 0);
  }
}

}  // namespace
