// The process-wide registry of caller-defined operation types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vtl/vtl.h"

namespace VTL {

struct GraphOpTypeEntry {
  vtl_graph_op_type_spec spec;  // op_type_name points at name
  std::string name;
};

// No lock: registering and unregistering must not overlap other users of the registry.
struct GraphOpTypeRegistry {
  std::unordered_map<int32_t, GraphOpTypeEntry> entries_by_code;
  std::unordered_map<std::string_view, int32_t> codes_by_name;
  int32_t last_code = 9000;
};

GraphOpTypeRegistry& Registry();

vtl_op_type RegisterGraphOpType(const vtl_graph_op_type_spec& spec);
void UnregisterGraphOpType(vtl_op_type code);
// -110 "Graph operation is not registered: <type>".
const GraphOpTypeEntry& GetGraphOpType(vtl_op_type code);
// 0 when no type has that name.
vtl_op_type FindGraphOpType(const std::string& name);
// Empty when the code is not registered.
std::string GetGraphOpTypeName(vtl_op_type code);
bool IsGraphOpTypeRegistered(vtl_op_type code);

}  // namespace VTL
