// Printed names of the built-in operation types, from the catalogue; the library's printing
// and the tools read them here.
#pragma once

#include <cstdint>

#include "vtl/vtl.h"

namespace VTL {

struct OpTypeName {
  int32_t code;
  const char* name;
};

// 2100 is listed first as "Custom": the first pair of a code wins, so Xor prints as "Custom".
inline constexpr OpTypeName kOpTypeNames[] = {
    {VTL_OP_XOR, "Custom"},
#define VTL_OP(E, code, name, ...) {code, name},
#include "ops/op_catalogue.def"
    {VTL_OP_FUSED_CONV, "FusedConv"},
    {VTL_OP_FUSED_GEMM, "FusedGemm"},
    {VTL_OP_OUTPUT, "Output"},
};

// Null for a code that is no built-in type with a name (caller-defined types included).
constexpr const char* GetBuiltinOpTypeName(int32_t code) {
  for (const OpTypeName& entry : kOpTypeNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

}  // namespace VTL
