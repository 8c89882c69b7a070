// Reading the catalogue (ops/op_catalogue.def): its size, and lines selected by family.
#pragma once

#include <cstddef>

// VTL_WHEN(probe)(text) is `text` when `probe` expands to VTL_YES and nothing otherwise;
// VTL_UNLESS(probe)(text) is `text` unless `probe` expands to VTL_NO. A probe is a name pasted
// from a family, as VTL_OWN_##family, that the reader defines for the families it selects.
#define VTL_YES ~, VTL_KEEP
#define VTL_NO ~, VTL_DROP
#define VTL_KEEP(...) __VA_ARGS__
#define VTL_DROP(...)
#define VTL_SECOND(first, second, ...) second
#define VTL_SECOND_OF(...) VTL_SECOND(__VA_ARGS__)
#define VTL_WHEN(probe) VTL_SECOND_OF(probe, VTL_DROP, ~)
#define VTL_UNLESS(probe) VTL_SECOND_OF(probe, VTL_KEEP, ~)

// Members of a family: every family but "own".
#define VTL_OWN_own VTL_NO
#define VTL_IF_FAMILY_MEMBER(family) VTL_UNLESS(VTL_OWN_##family)

#include <array>
#include <cstdint>

namespace VTL {

// Built-in type codes are multiples of five between 1000 and 3000, so that tables over them are
// indexed by the code and finding an entry costs no hashing.
inline constexpr int32_t kFirstOpCode = 1000;
inline constexpr int32_t kLastOpCode = 3000;
inline constexpr int32_t kOpCodeStep = 5;
inline constexpr size_t kOpCodeSlots = (kLastOpCode - kFirstOpCode) / kOpCodeStep + 1;

// An entry for each built-in type code; `Find` gives a code's entry, or T{} for any other code.
template <class T>
struct OpCodeTable {
  std::array<T, kOpCodeSlots> entries{};

  static constexpr bool IsSlotCode(int32_t code) {
    return code >= kFirstOpCode && code <= kLastOpCode && (code - kFirstOpCode) % kOpCodeStep == 0;
  }
  constexpr T& operator[](int32_t code) {
    if (!IsSlotCode(code)) throw "a built-in type code is a multiple of five from 1000 to 3000";
    return entries[(code - kFirstOpCode) / kOpCodeStep];
  }
  constexpr T Find(int32_t code) const {
    return IsSlotCode(code) ? entries[(code - kFirstOpCode) / kOpCodeStep] : T{};
  }
};

// The number of built-in operation types.
inline constexpr size_t kBuiltinOpTypes = 0
#define VTL_OP(E, code, name, Stem, family) +1
#include "ops/op_catalogue.def"
    ;

}  // namespace VTL
