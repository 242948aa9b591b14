// The colours behind the attributes: each palette family's values, the palettes modes start with,
// the 256-colour table, mode 1's colour sets and which palette entries each adapter refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

#include "host/headless/headless.hpp"
#include "screen/adapters.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "support/program_support.hpp"

namespace {

using screen::Adapter;
using screen::PaletteFamily;
using screen::Rgb;

// Checks how a palette value becomes a colour and which values the machine lets a program store. A
// palette entry is only a number: ColourOf turns it into red, green and blue by the rules of the
// mode's palette family, and DefaultPalette gives the numbers a mode starts with on an adapter.
// The first tests fix those two functions, and the later ones use them to check the 256-colour
// table and the defaults. The last part powers a machine on, sets a mode and then changes entries
// or colour sets, watching the palette, the dirty flag and the host's traces.
constexpr Rgb kBlack{0, 0, 0};
// Components run from 0 to 63, so 63 is full; 42 and 21, which recur below, are two thirds and one
// third of it.
constexpr Rgb kWhite{63, 63, 63};

// Decodes a DAC value on its own, so the tests can compare table entries with colours from another
// family.
Rgb Dac(int32_t value) { return screen::ColourOf(PaletteFamily::Dac, value); }

TEST(Colours, ColourNumbersAreRgbiWithBrownsGreenHalved) {
  // Bits 1, 2 and 4 give blue, green and red at 42 each, and bit 8 adds 21 to all three. Number 14
  // = 8 + 4 + 2 is therefore 63, 63, 21. Number 6 = 4 + 2 is the exception, with its green cut
  // from 42 to 21.
  const auto number = [](int32_t n) { return screen::ColourOf(PaletteFamily::ColourNumber, n); };
  EXPECT_EQ(number(0), kBlack);
  EXPECT_EQ(number(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(number(4), (Rgb{42, 0, 0}));
  EXPECT_EQ(number(6), (Rgb{42, 21, 0}));  // brown, not dark yellow
  EXPECT_EQ(number(7), (Rgb{42, 42, 42}));
  EXPECT_EQ(number(8), (Rgb{21, 21, 21}));
  EXPECT_EQ(number(14), (Rgb{63, 63, 21}));  // the bright one keeps its full green
  EXPECT_EQ(number(15), kWhite);
}

TEST(Colours, SixBitValuesHaveFullAndDimBits) {
  // The low three bits give blue, green and red at 42, and the high three bits add 21 to the same
  // components. 20 = 4 + 16 is red 42 with green 21; 56 = 8 + 16 + 32 is 21 in each.
  const auto sixBit = [](int32_t v) { return screen::ColourOf(PaletteFamily::SixBit, v); };
  EXPECT_EQ(sixBit(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(sixBit(8), (Rgb{0, 0, 21}));
  EXPECT_EQ(sixBit(20), (Rgb{42, 21, 0}));  // red + dim green: mode 9's brown
  EXPECT_EQ(sixBit(56), (Rgb{21, 21, 21}));
  EXPECT_EQ(sixBit(63), kWhite);
}

TEST(Colours, DacValuesAreRedGreenBlueBytes) {
  // Red is the lowest byte and blue the highest, so the hexadecimal digits read in the reverse
  // order of the Rgb fields.
  EXPECT_EQ(Dac(0x3F2010), (Rgb{0x10, 0x20, 0x3F}));
  EXPECT_EQ(Dac(63), (Rgb{63, 0, 0}));
  EXPECT_EQ(Dac(63 * 256), (Rgb{0, 63, 0}));
}

TEST(Colours, MonochromeValuesShowTwoLevelsForTheBlinkPhases) {
  // The last argument picks the blink phase: false for the on phase, true for the off phase.
  const auto on = [](int32_t v) { return screen::ColourOf(PaletteFamily::Monochrome, v, false); };
  const auto off = [](int32_t v) { return screen::ColourOf(PaletteFamily::Monochrome, v, true); };
  constexpr Rgb kDim{42, 42, 42};
  for (int32_t v = 0; v <= 8; ++v) {
    const std::array<Rgb, 3> levels{kBlack, kDim, kWhite};
    // A value packs two levels in base 3: v / 3 is shown in the on phase and v % 3 in the off
    // phase. Value 6 gives levels 2 and 0, so it blinks between white and black; 4 gives 1 and 1
    // and stays dim.
    EXPECT_EQ(on(v), levels[static_cast<std::size_t>(v / 3)]) << v;
    EXPECT_EQ(off(v), levels[static_cast<std::size_t>(v % 3)]) << v;
  }
  // Mode 10's defaults: black, dim, blinking, bright.
  EXPECT_EQ(on(4), kDim);
  EXPECT_EQ(off(4), kDim);
  EXPECT_EQ(on(6), kWhite);
  EXPECT_EQ(off(6), kBlack);
  EXPECT_EQ(off(8), kWhite);
  // Only monochrome values blink.
  EXPECT_EQ(screen::ColourOf(PaletteFamily::Dac, 0x123456 & 0x3F3F3F, true),
            Dac(0x123456 & 0x3F3F3F));
}

TEST(Colours, ModeThreeShowsBlackOrItsOneForeground) {
  EXPECT_EQ(screen::ColourOf(PaletteFamily::None, 0), kBlack);
  EXPECT_EQ(screen::ColourOf(PaletteFamily::None, 1), kWhite);
  // Read as a colour number, 9 would be a bright blue. Here it shows the same white as 1.
  EXPECT_EQ(screen::ColourOf(PaletteFamily::None, 9), kWhite);
}

// The colour an attribute of `mode` starts with on `adapter`.
Rgb DefaultColour(int mode, Adapter adapter, int attribute) {
  // The stored number has no meaning without the mode's family, so both are looked up for the same
  // mode. Neither index is checked: mode must be within kModes and attribute within the palette.
  const PaletteFamily family = screen::kModes[static_cast<std::size_t>(mode)].family;
  return screen::ColourOf(
      family, screen::DefaultPalette(mode, adapter)[static_cast<std::size_t>(attribute)]);
}

TEST(DefaultPalettes, RunFromBlackToWhiteInEveryModeButTheColourTable) {
  for (const screen::AdapterInfo& info : screen::kAdapters) {
    for (int mode = 1; mode < static_cast<int>(screen::kModes.size()); ++mode) {
      // Mode 13 is left out because its table ends in black entries, so its last attribute is not
      // white.
      if (!info.acceptsMode[static_cast<std::size_t>(mode)] || mode == 13) continue;
      // Must be asked for each adapter, not only each mode: mode 9 ends at attribute 15 on the EGA
      // but at 3 on its 64 KB form.
      const int attributes = screen::AttributesOf(mode, info.adapter);
      SCOPED_TRACE(::testing::Message() << info.name << " mode " << mode);
      EXPECT_EQ(DefaultColour(mode, info.adapter, 0), kBlack);
      EXPECT_EQ(DefaultColour(mode, info.adapter, attributes - 1), kWhite);
      // Entries beyond the mode's attributes are 0.
      const auto palette = screen::DefaultPalette(mode, info.adapter);
      // The palette array has the same size in every mode, so the unused tail must be cleared and
      // not left with arbitrary values.
      for (std::size_t a = static_cast<std::size_t>(attributes); a < palette.size(); ++a)
        ASSERT_EQ(palette[a], 0);
    }
  }
}

TEST(DefaultPalettes, HoldEachModesStandardValues) {
  // Copies the leading entries into a vector, so that a mismatch is compared and printed as one
  // list.
  const auto first = [](int mode, Adapter adapter, std::size_t count) {
    const auto palette = screen::DefaultPalette(mode, adapter);
    return std::vector<int32_t>(palette.begin(),
                                palette.begin() + static_cast<std::ptrdiff_t>(count));
  };
  const std::vector<int32_t> identity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(first(0, Adapter::Vga, 16), identity);
  EXPECT_EQ(first(7, Adapter::Ega, 16), identity);
  EXPECT_EQ(first(8, Adapter::Vga, 16), identity);
  EXPECT_EQ(first(1, Adapter::Cga, 4), (std::vector<int32_t>{0, 3, 5, 15}));
  EXPECT_EQ(first(2, Adapter::Cga, 2), (std::vector<int32_t>{0, 15}));
  EXPECT_EQ(first(3, Adapter::Hercules, 2), (std::vector<int32_t>{0, 1}));
  // Entry 6 is 20, the six-bit brown. Entries 8 to 15 are 56 + 0 to 56 + 7: all three dim bits are
  // added to the eight basic colours.
  EXPECT_EQ(first(9, Adapter::Ega, 16),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}));
  // Asks for five entries although this mode has four attributes here, to show that the fifth is
  // 0.
  EXPECT_EQ(first(9, Adapter::Ega64, 5), (std::vector<int32_t>{0, 3, 5, 63, 0}));
  // Under the base 3 rule for monochrome values these are black, steady dim, blinking and steady
  // bright.
  EXPECT_EQ(first(10, Adapter::EgaMono, 4), (std::vector<int32_t>{0, 4, 6, 8}));
  EXPECT_EQ(first(11, Adapter::Mcga, 2), (std::vector<int32_t>{0, 0x3F3F3F}));
  // Mode 12: the sixteen standard colours in DAC form.
  const auto mode12 = screen::DefaultPalette(12, Adapter::Vga);
  // Compares the decoded colours instead of the raw numbers, since the two families store the same
  // colour differently.
  for (int32_t n = 0; n < 16; ++n)
    EXPECT_EQ(Dac(mode12[static_cast<std::size_t>(n)]),
              screen::ColourOf(PaletteFamily::ColourNumber, n))
        << n;
  // Brown written out: red 42 in the low byte, green 21 in the next, no blue. This fixes the raw
  // number, where the loop above checks only what it decodes to.
  EXPECT_EQ(mode12[6], 42 + 256 * 21);
}

TEST(DefaultPalettes, AModeSwitchLoadsThem) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.adapter = Adapter::Ega64;
  screen::PowerOn(config, host);
  screen::SetScreenMode(9);
  // Compares the whole array, so the cleared entries past the fourth are covered too.
  EXPECT_EQ(screen::TheMachine().video.palette, screen::DefaultPalette(9, Adapter::Ega64));
}

// --- The 256-colour table ------------------------------------------------------------------------

class ColourTable : public ::testing::Test {
 protected:
  // The index is a table position from 0 to 255 and is not checked.
  Rgb Entry(int index) const { return Dac(table_[static_cast<std::size_t>(index)]); }
  std::array<int32_t, 256> table_ = screen::DefaultPalette(13, Adapter::Vga);
};

TEST_F(ColourTable, StartsWithTheStandardColoursAndGreys) {
  for (int32_t n = 0; n < 16; ++n)
    EXPECT_EQ(Entry(n), screen::ColourOf(PaletteFamily::ColourNumber, n)) << n;
  // The greys do not rise in equal steps: the differences grow from 3 at the dark end to 7 at the
  // bright one. They are therefore listed and not computed.
  const std::array<uint8_t, 16> greys{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) {
    const uint8_t grey = greys[static_cast<std::size_t>(i)];
    EXPECT_EQ(Entry(16 + i), (Rgb{grey, grey, grey})) << 16 + i;
  }
}

// After the 32 entries for colours and greys come 9 blocks of 24, so entry 32 + 24 * block + step
// is one step of one block. 32 + 216 = 248 is the first entry after them, and the last 8 are
// black.
TEST_F(ColourTable, WalksTheHueCircleInNineBlocksAndEndsBlack) {
  EXPECT_EQ(Entry(32), (Rgb{0, 0, 63}));    // blue
  EXPECT_EQ(Entry(36), (Rgb{63, 0, 63}));   // magenta
  EXPECT_EQ(Entry(40), (Rgb{63, 0, 0}));    // red
  EXPECT_EQ(Entry(44), (Rgb{63, 63, 0}));   // yellow
  EXPECT_EQ(Entry(48), (Rgb{0, 63, 0}));    // green
  EXPECT_EQ(Entry(52), (Rgb{0, 63, 63}));   // cyan
  EXPECT_EQ(Entry(55), (Rgb{0, 16, 63}));   // on the way back to blue
  EXPECT_EQ(Entry(56), (Rgb{31, 31, 63}));  // the second block starts at its own blue
  // This is block 8, step 23, the last step of the walk: green is one level above the block's
  // lowest, 12 over 11, while blue is at its top of 16.
  EXPECT_EQ(Entry(247), (Rgb{11, 12, 16}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(table_[static_cast<std::size_t>(i)], 0) << i;

  // Each block uses exactly its five levels, and the walk changes one component per step,
  // round the circle back to where it started.
  const std::array<std::array<int, 5>, 9> levels{{{0, 16, 31, 47, 63},
                                                  {31, 39, 47, 55, 63},
                                                  {45, 49, 54, 58, 63},
                                                  {0, 7, 14, 21, 28},
                                                  {14, 17, 21, 24, 28},
                                                  {20, 22, 24, 26, 28},
                                                  {0, 4, 8, 12, 16},
                                                  {8, 10, 12, 14, 16},
                                                  {11, 12, 13, 15, 16}}};
  for (int block = 0; block < 9; ++block) {
    SCOPED_TRACE(::testing::Message() << "block " << block);
    const auto& level = levels[static_cast<std::size_t>(block)];
    // As sets, the two sides can be compared exactly: a level missing from the block and a value
    // that is not one of its levels both fail.
    const std::set<int> expected(level.begin(), level.end());
    std::set<int> seen;
    for (int step = 0; step < 24; ++step) {
      const Rgb here = Entry(32 + 24 * block + step);
      // The remainder joins the ends of the block: step 23 is compared with step 0, so the circle
      // must close with a single change as well.
      const Rgb next = Entry(32 + 24 * block + (step + 1) % 24);
      seen.insert({here.r, here.g, here.b});
      // Each comparison counts as 0 or 1, so the sum is the number of components that differ. 0
      // would mean a repeated colour, 2 a skipped one.
      const int changed = (here.r != next.r) + (here.g != next.g) + (here.b != next.b);
      EXPECT_EQ(changed, 1) << "step " << step;
    }
    EXPECT_EQ(seen, expected);
    // The first leg raises red through all five levels.
    for (int step = 0; step < 4; ++step)
      EXPECT_EQ(Entry(32 + 24 * block + step).r, level[static_cast<std::size_t>(step)]);
    // Six legs of four steps make up the 24, so step 4 is where red reaches its top level and the
    // second leg starts.
    EXPECT_EQ(Entry(32 + 24 * block + 4).r, level[4]);
  }
}

// --- Palette services
// -----------------------------------------------------------------------------

using testing_support::FailureOf;

struct EntryCase {
  Adapter adapter;
  int16_t mode;
  int16_t attribute;
  // Needs 32 bits, because a DAC value such as 0x3F3F3F does not fit in 16.
  int32_t colour;
  bool accepted;
};

// GoogleTest finds this function by the type of its argument and uses it to name the case when it
// fails. The stream is set back to decimal after the colour, so that later numbers are not printed
// in hexadecimal.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << screen::Info(c.adapter).name << " mode " << c.mode << " attribute " << c.attribute
      << " colour 0x" << std::hex << c.colour << std::dec
      << (c.accepted ? " accepted" : " refused");
}

class PaletteEntries : public ::testing::TestWithParam<EntryCase> {
 protected:
  host::HeadlessHost host_{0};
};

TEST_P(PaletteEntries, AreTakenOnlyWithinTheModesAttributesAndFamily) {
  const EntryCase& c = GetParam();
  screen::MachineConfig config;
  config.adapter = c.adapter;
  screen::PowerOn(config, host_);
  // Not guarded: each case must name a mode its adapter accepts, or the failure ends the test
  // before the palette is tried.
  screen::SetScreenMode(c.mode);
  // A copy, not a reference, as it must keep the entries from before the call.
  const auto before = screen::TheMachine().video.palette;
  // Cleared after the mode switch, and the traces are counted after it too, so that what is seen
  // below comes from SetPaletteEntry alone.
  screen::TheMachine().paletteDirty = false;
  const std::size_t traces = host_.traces().size();

  const int failure = FailureOf([&] { screen::SetPaletteEntry(c.attribute, c.colour); });
  const auto& palette = screen::TheMachine().video.palette;
  if (!c.accepted) {
    EXPECT_EQ(failure, screen::kIllegalFunctionCall);
    EXPECT_EQ(palette, before);
    EXPECT_FALSE(screen::TheMachine().paletteDirty);
    // A refused entry leaves no trace at all, unlike a refused mode switch, which is traced as not
    // ok.
    EXPECT_EQ(host_.traces().size(), traces);
    return;
  }
  // Has to stop the test on failure, because the lines after it use the attribute as an index.
  ASSERT_EQ(failure, 0);
  // The value is stored as given; it becomes a colour only when it is decoded.
  EXPECT_EQ(palette[static_cast<std::size_t>(c.attribute)], c.colour);
  EXPECT_TRUE(screen::TheMachine().paletteDirty);
  ASSERT_EQ(host_.traces().size(), traces + 1);
  const screen::TraceEvent& event = host_.traces().back();
  EXPECT_EQ(event.kind, screen::TraceEvent::Kind::Palette);
  EXPECT_EQ(event.attribute, c.attribute);
  EXPECT_EQ(event.colour, c.colour);
}

// The refused values sit just past a limit: 0x40, 0x4000 and 0x400000 each put 64 into one byte,
// and 0x1000000 sets a bit above the three. Other rows use values in range that are refused for
// the adapter or mode alone, such as entry 0 with colour 0 on the Hercules in mode 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteEntries,
    ::testing::Values(
        // Mode 12: DAC values, each byte 0-63, nothing above; attributes 0-15.
        EntryCase{Adapter::Vga, 12, 15, 0x3F3F3F, true},
        EntryCase{Adapter::Vga, 12, 0, 0x3F0000, true}, EntryCase{Adapter::Vga, 12, 16, 0, false},
        EntryCase{Adapter::Vga, 12, -1, 0, false}, EntryCase{Adapter::Vga, 12, 1, 0x40, false},
        EntryCase{Adapter::Vga, 12, 1, 0x4000, false},
        EntryCase{Adapter::Vga, 12, 1, 0x400000, false},
        EntryCase{Adapter::Vga, 12, 1, 0x1000000, false}, EntryCase{Adapter::Vga, 12, 1, -1, false},
        EntryCase{Adapter::Vga, 11, 1, 0x3F3F3F, true}, EntryCase{Adapter::Vga, 11, 2, 0, false},
        EntryCase{Adapter::Mcga, 13, 255, 0x010203, true},
        EntryCase{Adapter::Vga, 13, 256, 0, false},
        // Mode 9: six-bit values; four attributes on 64 KB.
        EntryCase{Adapter::Vga, 9, 15, 63, true}, EntryCase{Adapter::Vga, 9, 15, 64, false},
        EntryCase{Adapter::Ega64, 9, 3, 63, true}, EntryCase{Adapter::Ega64, 9, 4, 1, false},
        // Colour numbers in modes 7, 8, and 1, 2 where the adapter has palette hardware.
        EntryCase{Adapter::Ega, 7, 15, 15, true}, EntryCase{Adapter::Ega, 8, 3, 16, false},
        EntryCase{Adapter::Vga, 1, 3, 15, true}, EntryCase{Adapter::Vga, 1, 3, 16, false},
        EntryCase{Adapter::Vga, 1, 4, 1, false}, EntryCase{Adapter::Ega, 2, 1, 4, true},
        EntryCase{Adapter::Cga, 1, 1, 2, false}, EntryCase{Adapter::Cga, 2, 1, 4, false},
        EntryCase{Adapter::Mcga, 1, 0, 0, false}, EntryCase{Adapter::Mcga, 2, 1, 15, false},
        // Mode 10: values 0-8. Mode 3: nothing at all. Text mode: nothing.
        EntryCase{Adapter::EgaMono, 10, 3, 8, true}, EntryCase{Adapter::EgaMono, 10, 3, 9, false},
        EntryCase{Adapter::EgaMono, 10, 1, -1, false}, EntryCase{Adapter::Hercules, 3, 0, 0, false},
        EntryCase{Adapter::Hercules, 3, 1, 1, false}, EntryCase{Adapter::Vga, 0, 1, 1, false}));

TEST(ColourSets, AreGreenRedBrownAndCyanMagentaWhite) {
  // The three values are colour numbers for attributes 1 to 3. Attribute 0 belongs to no set.
  EXPECT_EQ(screen::ColourSetValues(0), (std::array<int32_t, 3>{2, 4, 6}));
  EXPECT_EQ(screen::ColourSetValues(1), (std::array<int32_t, 3>{3, 5, 15}));
}

TEST(ColourSets, SelectColourSetTakesBitZeroInModeOneOnly) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.adapter = Adapter::Cga;  // no palette registers, but colour sets
  screen::PowerOn(config, host);
  screen::SetScreenMode(1);
  // Drawn before the set changes, with attribute 2. The snapshot below must show colour number 4,
  // red 42, for that attribute without a new drawing call.
  screen::SetPixel({5, 5}, 2);
  screen::TheMachine().paletteDirty = false;

  screen::SelectColourSet(2);  // even: set 0
  // A reference to the live state, so the checks after the second call see the new set through it
  // as well.
  const screen::VideoState& video = screen::TheMachine().video;
  EXPECT_EQ(video.colourSet, 0);
  EXPECT_EQ(video.palette[1], 2);
  EXPECT_EQ(video.palette[2], 4);
  EXPECT_EQ(video.palette[3], 6);
  // Selecting a set replaces entries 1 to 3 and leaves the background entry at 0.
  EXPECT_EQ(video.palette[0], 0);
  EXPECT_TRUE(screen::TheMachine().paletteDirty);
  ASSERT_FALSE(host.traces().empty());
  EXPECT_EQ(host.traces().back().kind, screen::TraceEvent::Kind::ColourSet);
  EXPECT_EQ(host.traces().back().set, 0);
  // What is drawn shows the new colour at once.
  EXPECT_EQ(screen::Snapshot().colours[2], (Rgb{42, 0, 0}));

  // Only the lowest bit counts, and it is set in -1. A remainder would not do as a test, since -1
  // % 2 is -1 in C++.
  screen::SelectColourSet(-1);  // odd: set 1
  EXPECT_EQ(video.colourSet, 1);
  EXPECT_EQ(video.palette[3], 15);
  EXPECT_EQ(host.traces().back().set, 1);

  screen::SetScreenMode(2);
  EXPECT_EQ(FailureOf([] { screen::SelectColourSet(0); }), screen::kIllegalFunctionCall);
  // The refused call has left mode 2's own default, 15, in place; set 0 would have put 2 there.
  EXPECT_EQ(screen::TheMachine().video.palette[1], 15);
  screen::SetScreenMode(0);
  EXPECT_EQ(FailureOf([] { screen::SelectColourSet(1); }), screen::kIllegalFunctionCall);
}

}  // namespace
