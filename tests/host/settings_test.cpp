// The HALVO_ settings: good values taken, bad ones refused with a line naming the valid values.
#include <gtest/gtest.h>

#include <map>

#include "host/settings.hpp"

namespace {

// Runs ReadSettings on a map in place of the process environment. The result is the refusal text,
// or an empty optional when the settings were taken. The lookup hands out pointers into the map's
// own strings, so the map has to stay alive and unchanged during the call.
std::optional<std::string> Read(const std::map<std::string, std::string>& environment,
                                host::Settings& settings) {
  return host::ReadSettings(
      [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        // A name not in the map gives a null pointer, one set to nothing a pointer to "". The
        // HALVO_TRACE case below needs the difference: unset passes in the defaults test, set but
        // empty is refused.
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      settings);
}

TEST(Settings, DefaultsAreAVgaWithMouseAndTwentyFiveRows) {
  host::Settings settings;
  EXPECT_FALSE(Read({}, settings));
  EXPECT_EQ(settings.machine.adapter, screen::Adapter::Vga);
  EXPECT_EQ(settings.machine.textRows, 25);
  EXPECT_TRUE(settings.machine.mouse);
  EXPECT_EQ(settings.machine.memoryBytes, 393216);
  EXPECT_EQ(settings.frontend, host::Frontend::Automatic);
}

TEST(Settings, GoodValuesAreTaken) {
  host::Settings settings;
  // The first five values differ from the defaults tested above, so an ignored setting would show.
  // 43 rows are taken with ega here; the same 43 is refused with cga below.
  EXPECT_FALSE(Read({{"HALVO_ADAPTER", "ega"}, {"HALVO_TEXT_ROWS", "43"}, {"HALVO_MOUSE", "off"},
                     {"HALVO_MEMORY", "5000"}, {"HALVO_FRONTEND", "terminal"},
                     {"HALVO_TRACE", "run.jsonl"}},
                    settings));
  EXPECT_EQ(settings.machine.adapter, screen::Adapter::Ega);
  EXPECT_EQ(settings.machine.textRows, 43);
  EXPECT_FALSE(settings.machine.mouse);
  EXPECT_EQ(settings.machine.memoryBytes, 5000);
  EXPECT_EQ(settings.frontend, host::Frontend::Terminal);
  EXPECT_EQ(settings.tracePath, "run.jsonl");
}

struct BadCase {
  std::map<std::string, std::string> environment;
  std::string error;
};

class BadSettings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSettings, AreRefusedWithTheValidValues) {
  host::Settings settings;
  const auto error = Read(GetParam().environment, settings);
  // Fatal on failure, because the next line dereferences the optional.
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, GetParam().error);
}

// Rows are judged against the adapter in force: 43 fails on cga, and 30 with no adapter set is
// reported against the default vga. "25x" and "12.5" fail although they begin with a number, and
// 99999999999 lies above the limit of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, BadSettings,
    ::testing::Values(
        BadCase{{{"HALVO_ADAPTER", "svga"}},
                "HALVO_ADAPTER: unknown adapter 'svga'; valid values are vga, mcga, ega, ega64, "
                "cga, egamono, hercules, mda"},
        BadCase{{{"HALVO_ADAPTER", "cga"}, {"HALVO_TEXT_ROWS", "43"}},
                "HALVO_TEXT_ROWS: '43' text rows cannot be shown on the cga adapter; valid values "
                "are 25"},
        BadCase{{{"HALVO_TEXT_ROWS", "30"}},
                "HALVO_TEXT_ROWS: '30' text rows cannot be shown on the vga adapter; valid values "
                "are 25, 43, 50"},
        BadCase{{{"HALVO_TEXT_ROWS", "25x"}},
                "HALVO_TEXT_ROWS: '25x' text rows cannot be shown on the vga adapter; valid "
                "values are 25, 43, 50"},
        BadCase{{{"HALVO_MEMORY", "0"}},
                "HALVO_MEMORY: '0' is not a memory size; give a positive whole number of bytes up "
                "to 2147483647 (the default is 393216)"},
        BadCase{{{"HALVO_MEMORY", "12.5"}},
                "HALVO_MEMORY: '12.5' is not a memory size; give a positive whole number of bytes "
                "up to 2147483647 (the default is 393216)"},
        BadCase{{{"HALVO_MEMORY", "99999999999"}},
                "HALVO_MEMORY: '99999999999' is not a memory size; give a positive whole number of "
                "bytes up to 2147483647 (the default is 393216)"},
        BadCase{{{"HALVO_MOUSE", "yes"}}, "HALVO_MOUSE: 'yes' is not valid; use on or off"},
        BadCase{{{"HALVO_FRONTEND", "x11"}},
                "HALVO_FRONTEND: unknown frontend 'x11'; valid values are window, terminal"},
        BadCase{{{"HALVO_TRACE", ""}},
                "HALVO_TRACE: give the path of a file to write the trace to"}));

}  // namespace
