// Settings from the page address: each one taken, in any order, decoded; a bad or unknown one
// refused with the message the HALVO_ settings give, naming the setting as the address spells it.
#include <gtest/gtest.h>

#include "host/web/address.hpp"

namespace {

using host::web::ReadAddressSettings;

TEST(AddressSettings, AnEmptyAddressKeepsTheDefaults) {
  for (const char* query : {"", "?", "?&&"}) {
    screen::MachineConfig machine;
    EXPECT_FALSE(ReadAddressSettings(query, machine)) << query;
    EXPECT_EQ(machine.adapter, screen::Adapter::Vga);
    EXPECT_EQ(machine.textRows, 25);
    EXPECT_TRUE(machine.mouse);
    EXPECT_EQ(machine.memoryBytes, screen::kDefaultMemory);
  }
}

TEST(AddressSettings, EverySettingIsTakenWhateverItsPlace) {
  // rows comes before the adapter that allows it: the adapter is still read first.
  screen::MachineConfig machine;
  EXPECT_FALSE(ReadAddressSettings("?rows=43&mouse=off&pace=at&memory=4000&adapter=ega", machine));
  EXPECT_EQ(machine.adapter, screen::Adapter::Ega);
  EXPECT_EQ(machine.pace, screen::Pace::At);
  EXPECT_EQ(machine.textRows, 43);
  EXPECT_FALSE(machine.mouse);
  EXPECT_EQ(machine.memoryBytes, 4000);
}

TEST(AddressSettings, ValuesAreDecodedAndNamesReadInAnyCase) {
  screen::MachineConfig machine;
  EXPECT_FALSE(ReadAddressSettings("adapter=%45%67a%36%34&m%6Fuse=of%66", machine));
  EXPECT_EQ(machine.adapter, screen::Adapter::Ega64);
  EXPECT_FALSE(machine.mouse);
}

struct Refusal {
  const char* query;
  const char* message;
  const char* refused;  // the setting the page leaves out of its next address
};

class AddressRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(AddressRefusal, NamesTheSettingAndTheValidValuesAndChangesNothing) {
  screen::MachineConfig machine;
  std::string refused;
  const std::optional<std::string> error = ReadAddressSettings(GetParam().query, machine, &refused);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, GetParam().message);
  EXPECT_EQ(refused, GetParam().refused);
  EXPECT_EQ(machine.adapter, screen::Adapter::Vga);
  EXPECT_EQ(machine.memoryBytes, screen::kDefaultMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressRefusal,
    testing::Values(
        Refusal{"?adapter=nonesuch",
                "adapter: unknown adapter 'nonesuch'; valid values are vga, mcga, ega, ega64, cga, "
                "egamono, hercules, mda",
                "adapter"},
        Refusal{"?adapter",
                "adapter: unknown adapter ''; valid values are vga, mcga, ega, ega64, "
                "cga, egamono, hercules, mda",
                "adapter"},
        Refusal{"?memory=4000&adapter=cga&rows=43",
                "rows: '43' text rows cannot be shown on the cga adapter; valid values are 25",
                "rows"},
        Refusal{"?memory=-1",
                "memory: '-1' is not a memory size; give a positive whole number of bytes up to "
                "2147483647 (the default is 393216)",
                "memory"},
        Refusal{"?mouse=yes", "mouse: 'yes' is not valid; use on or off", "mouse"},
        Refusal{"?pace=286",
                "pace: unknown pace '286'; did you mean 386 or 486? valid values are auto, "
                "instant, xt, at, 386, 486",
                "pace"},
        Refusal{
            "?memory=4000&colour=red",
            "unknown setting 'colour' in the address; valid settings are adapter, rows, memory, "
            "mouse, pace",
            "colour"},
        Refusal{"?adapter=vga%",
                "adapter: unknown adapter 'vga%'; did you mean vga? valid values are vga, mcga, "
                "ega, ega64, cga, egamono, hercules, mda",
                "adapter"},
        // A setting given twice is refused, whether the values agree or not, encoded or not.
        Refusal{"?adapter=ega&adapter=vga",
                "adapter is given twice in the address ('ega' and 'vga'); give it once", "adapter"},
        Refusal{"?rows=25&memory=9000&r%6Fws=25",
                "rows is given twice in the address ('25' and '25'); give it once", "rows"}));

}  // namespace
