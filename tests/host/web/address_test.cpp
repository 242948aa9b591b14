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
  EXPECT_FALSE(ReadAddressSettings("?rows=43&mouse=off&memory=4000&adapter=ega", machine));
  EXPECT_EQ(machine.adapter, screen::Adapter::Ega);
  EXPECT_EQ(machine.textRows, 43);
  EXPECT_FALSE(machine.mouse);
  EXPECT_EQ(machine.memoryBytes, 4000);
}

TEST(AddressSettings, ValuesAreDecodedAndALaterRepeatWins) {
  screen::MachineConfig machine;
  EXPECT_FALSE(ReadAddressSettings("adapter=cga&adapter=%65%67a%36%34&m%6Fuse=of%66", machine));
  EXPECT_EQ(machine.adapter, screen::Adapter::Ega64);
  EXPECT_FALSE(machine.mouse);
}

struct Refusal {
  const char* query;
  const char* message;
};

class AddressRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(AddressRefusal, NamesTheSettingAndTheValidValuesAndChangesNothing) {
  screen::MachineConfig machine;
  const std::optional<std::string> error = ReadAddressSettings(GetParam().query, machine);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, GetParam().message);
  EXPECT_EQ(machine.adapter, screen::Adapter::Vga);
  EXPECT_EQ(machine.memoryBytes, screen::kDefaultMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressRefusal,
    testing::Values(
        Refusal{"?adapter=nonesuch",
                "adapter: unknown adapter 'nonesuch'; valid values are vga, mcga, ega, ega64, cga, "
                "egamono, hercules, mda"},
        Refusal{"?adapter",
                "adapter: unknown adapter ''; valid values are vga, mcga, ega, ega64, "
                "cga, egamono, hercules, mda"},
        Refusal{"?memory=4000&adapter=cga&rows=43",
                "rows: '43' text rows cannot be shown on the cga adapter; valid values are 25"},
        Refusal{"?memory=-1",
                "memory: '-1' is not a memory size; give a positive whole number of bytes up to "
                "2147483647 (the default is 393216)"},
        Refusal{"?mouse=yes", "mouse: 'yes' is not valid; use on or off"},
        Refusal{
            "?memory=4000&colour=red",
            "unknown setting 'colour' in the address; valid settings are adapter, rows, memory, "
            "mouse"},
        Refusal{"?adapter=vga%",
                "adapter: unknown adapter 'vga%'; valid values are vga, mcga, ega, "
                "ega64, cga, egamono, hercules, mda"}));

}  // namespace
