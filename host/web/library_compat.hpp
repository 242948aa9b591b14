// What the web toolchain's C++ library (libc++ 13) lacks of C++20 and the machine uses, built on
// its compiler's builtins; force-included into every source of the browser build only.
#pragma once

#include <algorithm>
#include <bit>
#include <utility>
#include <version>

#if !defined(__cpp_lib_bit_cast)
_LIBCPP_BEGIN_NAMESPACE_STD
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
_LIBCPP_END_NAMESPACE_STD
#endif

#if !defined(__cpp_lib_ranges)
// Inside the library's own (versioned) std, where its partial ranges namespace lives.
_LIBCPP_BEGIN_NAMESPACE_STD
namespace ranges {
template <class Range, class Predicate>
constexpr bool any_of(Range&& range, Predicate predicate) {
  for (auto&& element : std::forward<Range>(range))
    if (predicate(element)) return true;
  return false;
}
}  // namespace ranges
_LIBCPP_END_NAMESPACE_STD
#endif
