// Mode profiles: the whole table, including the three entries that depend on the probed mode.
#include <gtest/gtest.h>

#include "driver/profiles.hpp"
#include "state/state.hpp"

namespace {

TEST(ModeProfiles, EveryPictureModeForEveryProbedMode) {
  struct Row {
    int16_t mode;
    int16_t paletteSize;       // when probedMode is not 1 or 13
    int16_t paletteSizeCga;    // when probedMode is 1 or 13
    int16_t colourCount;       // when probedMode is not 8
    int16_t colourCountEga64;  // when probedMode is 8
  };
  constexpr Row kTable[] = {
      {1, 16, 0, 4, 4},       {2, 16, 0, 2, 2},         {3, 0, 0, 2, 2},  {7, 16, 16, 16, 16},
      {8, 16, 16, 16, 16},    {9, 64, 64, 16, 4},       {10, 0, 0, 2, 2}, {11, 216, 216, 2, 2},
      {12, 216, 216, 16, 16}, {13, 216, 216, 256, 256},
  };
  for (const Row& row : kTable) {
    for (const int16_t probed : std::initializer_list<int16_t>{12, 13, 9, 8, 1, 10, 3}) {
      SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", probed " << probed);
      state::probedMode = probed;
      state::profile = {99, 99, 99};
      driver::ApplyModeProfile(row.mode);
      const bool cgaClass = probed == 1 || probed == 13;
      EXPECT_EQ(state::profile.mode, row.mode);
      EXPECT_EQ(state::profile.paletteSize, cgaClass ? row.paletteSizeCga : row.paletteSize);
      EXPECT_EQ(state::profile.colourCount, probed == 8 ? row.colourCountEga64 : row.colourCount);
    }
  }
}

}  // namespace
