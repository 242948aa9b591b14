// The console fonts for tests that compose pictures: loaded once from the system's folder; a
// machine without them fails the test that asks, saying so, and gets blank glyphs.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/kit/picture/font.hpp"

namespace testing_support {

inline const host::ConsoleFonts& TheConsoleFonts() {
  static const host::ConsoleFonts fonts = [] {
    std::string error;
    std::optional<host::ConsoleFonts> loaded = host::LoadConsoleFonts(error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded.value_or(host::ConsoleFonts{});
  }();
  return fonts;
}

}  // namespace testing_support
