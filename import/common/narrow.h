// Narrowing of the 64-bit values of protobuf models to the 32-bit values of descriptions.
#pragma once

#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/exception.h"

namespace VTL {

template <class From>
[[noreturn]] void ThrowNarrowCast(From value) {
  throw Exception(VTL_ERROR_INTERNAL) << "Could not apply narrow cast for " << value;
}

// The value in the narrower type when converting back gives the same value, else -140
// "Could not apply narrow cast for <value>". A float is range-checked before it converts to an
// integer, and a NaN never narrows.
template <class To, class From>
To NarrowCast(From value) {
  if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
    // Both bounds are powers of two, so they are exact as floats.
    constexpr long double kLow = static_cast<long double>(std::numeric_limits<To>::min());
    constexpr long double kHigh = static_cast<long double>(std::numeric_limits<To>::max()) + 1;
    if (!(value >= kLow && value < kHigh)) ThrowNarrowCast(value);
    const To result = static_cast<To>(value);
    if (static_cast<From>(result) != value) ThrowNarrowCast(value);
    return result;
  } else {
    const To result = static_cast<To>(value);
    if (!(static_cast<From>(result) == value)) ThrowNarrowCast(value);
    if constexpr (std::is_integral_v<To> && std::is_integral_v<From> &&
                  std::is_signed_v<To> != std::is_signed_v<From>) {
      // Same-width conversions round-trip across a change of sign.
      if ((result < To{}) != (value < From{})) ThrowNarrowCast(value);
    }
    return result;
  }
}

// NarrowCast over each element in order, stopping at the first failure.
template <class To, class Range>
std::vector<To> NarrowVector(const Range& values) {
  std::vector<To> result;
  result.reserve(values.size());
  for (const auto& value : values) result.push_back(NarrowCast<To>(value));
  return result;
}

// An integer clamped to the target's range; never fails.
template <std::integral To, std::integral From>
To SaturateCast(From value) {
  if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(value, std::numeric_limits<To>::max()))
    return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

template <class To, class Range>
std::vector<To> SaturateVector(const Range& values) {
  std::vector<To> result;
  result.reserve(values.size());
  for (const auto& value : values) result.push_back(SaturateCast<To>(value));
  return result;
}

}  // namespace VTL
