// Golden pictures: the default ring surface painted once for every mode profile, compared by a
// hash of its pixels and palette, with the structural facts that make the picture right.
#include <iomanip>
#include <sstream>

#include "picture_fixture.hpp"

namespace {

using screen::Adapter;
using testing_support::PictureSetup;

struct Golden {
  PictureSetup setup;
  uint64_t hash;  // pixels + palette; update deliberately when the picture is meant to change
};

const Golden kGoldens[] = {
    {{"mode12_vga", Adapter::Vga, 12, 12}, 0x9d0381beff787016ULL},
    {{"mode13_mcga", Adapter::Mcga, 13, 13}, 0x17cbbeeb591c6692ULL},
    {{"mode9_ega", Adapter::Ega, 9, 9}, 0xd0402b3ac61360c6ULL},
    {{"mode8_ega64", Adapter::Ega64, 8, 8}, 0xa9ee6f216c406d06ULL},
    {{"mode1_with_palette_ega", Adapter::Ega, 9, 1}, 0x78cc6d09a35b8577ULL},
    {{"mode1_without_palette_cga", Adapter::Cga, 1, 1}, 0x31a7e030d43c9a7eULL},
    {{"mode2_vga", Adapter::Vga, 12, 2}, 0xa1584f73b48a4ee0ULL},
    {{"mode3_hercules", Adapter::Hercules, 3, 3}, 0x523bee0ce72bef56ULL},
    {{"mode10_egamono", Adapter::EgaMono, 10, 10}, 0xfb7808b53398c6bcULL},
    {{"mode11_mcga", Adapter::Mcga, 13, 11}, 0x0408753f3011eb66ULL},
};

class GoldenPicture : public testing_support::PictureTest,
                      public ::testing::WithParamInterface<Golden> {};

std::string Hex(uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::setw(16) << std::setfill('0') << value << "ULL";
  return text.str();
}

TEST_P(GoldenPicture, MatchesItsStoredHashAndIsAProperPicture) {
  const Golden& golden = GetParam();
  Paint(golden.setup);
  const state::ModeProfile profile = state::profile;
  const screen::VideoState& video = screen::TheMachine().video;
  const std::vector<int> counts = testing_support::AttributeCounts();
  const int pixels = video.width * video.height;

  if (profile.colourCount == 2) {
    // A wire frame: outlines in attribute 1 on the background, nothing else.
    EXPECT_EQ(counts[0] + counts[1], pixels);
    EXPECT_GT(counts[1], pixels / 50);
    EXPECT_LT(counts[1], pixels / 4);
  } else {
    // The drawing attribute is gone; the tile colours and the frames are there.
    EXPECT_EQ(counts[static_cast<std::size_t>(profile.colourCount - 1)], 0);
    int tileColoursShown = 0;
    for (int a = 1; a <= profile.colourCount - 2; ++a) tileColoursShown += counts[a] > 0 ? 1 : 0;
    const int tileColours = std::min(profile.colourCount - 2, static_cast<int>(state::tileCount));
    EXPECT_GE(2 * tileColoursShown, tileColours);
    EXPECT_GT(pixels - counts[0], pixels / 5);  // the ring covers a good part of the screen
    int above = 0;
    for (int a = profile.colourCount; a < 256; ++a) above += counts[a];
    EXPECT_EQ(above, 0);
  }

  if (profile.paletteSize != 0 && profile.colourCount > 2) {
    // The set-up step's palette: each rotated attribute holds the list entry before the next one.
    const int last = std::min<int>(state::tileCount, profile.paletteSize) - 1;
    const int rotated = std::min(profile.colourCount - 2, last);
    int entry = render::RotationOffset();
    for (int a = rotated; a >= 1; --a) {
      EXPECT_EQ(video.palette[a], state::rotationPalette[entry]) << "attribute " << a;
      entry = entry == 0 ? last : entry - 1;
    }
  } else {
    EXPECT_EQ(video.palette, screen::DefaultPalette(profile.mode, golden.setup.adapter));
  }

  const uint64_t hash = testing_support::PictureHash();
  EXPECT_EQ(hash, golden.hash) << golden.setup.name << ": the picture hashes to " << Hex(hash);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GoldenPicture, ::testing::ValuesIn(kGoldens),
                         [](const auto& param) { return std::string(param.param.setup.name); });

}  // namespace
