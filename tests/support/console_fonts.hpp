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
    host::Result<host::ConsoleFonts> loaded = host::LoadConsoleFonts();
    if (!loaded) {
      ADD_FAILURE() << loaded.error();
      return host::ConsoleFonts{};
    }
    return std::move(*loaded);
  }();
  return fonts;
}

}  // namespace testing_support
