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

namespace VTL {

// The number of built-in operation types.
inline constexpr size_t kBuiltinOpTypes = 0
#define VTL_OP(E, code, name, Stem, family) +1
#include "ops/op_catalogue.def"
    ;

}  // namespace VTL
