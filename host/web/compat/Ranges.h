#pragma once
// Emscripten 3.1's C++ library (libc++ 14) has the ranges concepts and views but none of the range
// algorithms. The web build includes this before every source, so that the few the shared code uses
// are there; each does what the standard's does for the calls made here.
#include <algorithm>
#include <iterator>
#include <ranges>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std::ranges {

template <input_range Range, class Predicate>
bool any_of(Range&& range, Predicate predicate) {
  return std::any_of(ranges::begin(range), ranges::end(range), predicate);
}

template <input_range Range, class Out>
auto copy(Range&& range, Out out) {
  return std::copy(ranges::begin(range), ranges::end(range), out);
}

template <input_range A, input_range B, class Predicate>
bool equal(A&& a, B&& b, Predicate predicate) {
  return std::equal(ranges::begin(a), ranges::end(a), ranges::begin(b), ranges::end(b), predicate);
}

template <input_range Range, class T>
auto find(Range&& range, const T& value) {
  return std::find(ranges::begin(range), ranges::end(range), value);
}

}  // namespace std::ranges

#endif
