// Printed names of operation types, from the catalogue; unknown codes ask the registry.
#include "ops/op_type_names.h"

#include <string>

#include "base/value_writers.h"
#include "ops/op_type_registry.h"
#include "ops/params.h"

namespace VTL {
namespace {

// The enumerators of the public header agree with the catalogue.
#define VTL_OP(E, code, name, Stem, family)                                            \
  static_assert(VTL_OP_##E == code, "enumerator VTL_OP_" #E " differs from its code"); \
  static_assert(ParamsCode<Stem##Params>::value == code, #Stem "Params has another code");
#include "ops/op_catalogue.def"

static_assert(kBuiltinOpTypes == 91, "91 built-in operation types");

}  // namespace

std::ostream& operator<<(std::ostream& os, vtl_op_type type) {
  if (const char* name = GetBuiltinOpTypeName(type)) return os << name;
  const std::string registered = GetGraphOpTypeName(type);
  if (!registered.empty()) return os << registered;
  return os << static_cast<int32_t>(type);
}

}  // namespace VTL
