// The fuzz targets' check: a broken invariant is reported by name and ends the run as a crash,
// which libFuzzer records with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace testing_support {

inline void Require(bool condition, std::string_view invariant) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(invariant.size()),
               invariant.data());
  std::abort();
}

}  // namespace testing_support
