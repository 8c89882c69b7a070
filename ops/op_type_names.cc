// Printed names of operation types, from the catalogue; unknown codes ask the registry.
#include <string>
#include <unordered_map>

#include "api/exception.h"
#include "graph/op_type_registry.h"
#include "ops/params.h"

namespace VTL {
namespace {

// The enumerators of the public header agree with the catalogue.
#define VTL_OP(E, code, name, Stem, family)                                            \
  static_assert(VTL_OP_##E == code, "enumerator VTL_OP_" #E " differs from its code"); \
  static_assert(ParamsCode<Stem##Params>::value == code, #Stem "Params has another code");
#include "ops/op_catalogue.def"

static_assert(kBuiltinOpTypes == 91, "91 built-in operation types");

struct CodeName {
  int32_t code;
  const char* name;
};

// 2100 is listed first as "Custom": the first pair of a code wins, so Xor prints as "Custom".
constexpr CodeName kOpTypeNames[] = {
    {VTL_OP_XOR, "Custom"},
#define VTL_OP(E, code, name, Stem, family) {code, name},
#include "ops/op_catalogue.def"
    {VTL_OP_FUSED_CONV, "FusedConv"},
    {VTL_OP_FUSED_GEMM, "FusedGemm"},
    {VTL_OP_OUTPUT, "Output"},
};

const std::unordered_map<int32_t, const char*>& OpTypeNames() {
  static const std::unordered_map<int32_t, const char*> names = [] {
    std::unordered_map<int32_t, const char*> map;
    for (const CodeName& entry : kOpTypeNames) map.emplace(entry.code, entry.name);
    return map;
  }();
  return names;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, vtl_op_type type) {
  const auto& names = OpTypeNames();
  auto it = names.find(type);
  if (it != names.end()) return os << it->second;
  const std::string registered = GetGraphOpTypeName(type);
  if (!registered.empty()) return os << registered;
  return os << static_cast<int32_t>(type);
}

}  // namespace VTL
