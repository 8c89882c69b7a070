/*
 * Gives caller-defined operation types their codes and finds them again by code or by name. Two
 * maps in one shared registry are kept in step: entries_by_code owns the entries, and the keys of
 * codes_by_name are views into the names stored there. So registering inserts the entry before its
 * name, and unregistering removes the name before the entry.
 */
#include "ops/op_type_registry.h"

#include <limits>

#include "base/exception.h"

namespace VTL {

GraphOpTypeRegistry& Registry() {
  // Built on the first call, so an initialiser in another source file may use it even before
  // registry_at_load is set.
  static GraphOpTypeRegistry registry;
  return registry;
}

namespace {
// Built at load, as the registry must exist before any caller enters.
[[maybe_unused]] GraphOpTypeRegistry& registry_at_load = Registry();
}  // namespace

vtl_op_type RegisterGraphOpType(const vtl_graph_op_type_spec& spec) {
  CheckParameter(spec.op_type_name, "op_type_name", VTL_ERROR_BAD_PARAMETER);
  // A null callback could never be called: refused before a code is given out.
  CheckParameter(spec.callback, "callback", VTL_ERROR_BAD_PARAMETER);
  GraphOpTypeRegistry& registry = Registry();
  const std::string name(spec.op_type_name);
  if (registry.codes_by_name.count(name))
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Custom operation with such name already registered: " << name;
  // Tested before the increment, because overflowing a signed integer is undefined.
  if (registry.last_code == std::numeric_limits<int32_t>::max())
    throw Exception(VTL_ERROR_INTERNAL) << "No operation type code left to register " << name;
  // With last_code starting at 9000 the first type gets 9001. Unregistering doesn't lower the
  // counter, so a code isn't given out twice.
  const int32_t code = ++registry.last_code;
  GraphOpTypeEntry& entry = registry.entries_by_code[code];
  entry.spec = spec;
  entry.name = name;
  // The copied spec still points at the caller's string, so it is redirected to the entry's own.
  // Entries of an unordered_map stay in place on rehashing, which keeps this pointer and the view
  // below valid.
  entry.spec.op_type_name = entry.name.c_str();
  registry.codes_by_name.emplace(std::string_view(entry.name), code);
  return static_cast<vtl_op_type>(code);
}

void UnregisterGraphOpType(vtl_op_type code) {
  GraphOpTypeRegistry& registry = Registry();
  auto it = registry.entries_by_code.find(code);
  if (it == registry.entries_by_code.end())
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Operation is not registered: " << code;
  // The key is a view into the entry's name, so it must go while the entry still exists.
  registry.codes_by_name.erase(std::string_view(it->second.name));
  registry.entries_by_code.erase(it);
}

// The reference holds until the type is unregistered; registering further types leaves it valid.
const GraphOpTypeEntry& GetGraphOpType(vtl_op_type code) {
  GraphOpTypeRegistry& registry = Registry();
  auto it = registry.entries_by_code.find(code);
  if (it == registry.entries_by_code.end())
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Graph operation is not registered: " << code;
  return it->second;
}

vtl_op_type FindGraphOpType(const std::string& name) {
  const GraphOpTypeRegistry& registry = Registry();
  auto it = registry.codes_by_name.find(name);
  // 0 can't be mistaken for a registered code, as those start above 9000.
  return static_cast<vtl_op_type>(it == registry.codes_by_name.end() ? 0 : it->second);
}

std::string GetGraphOpTypeName(vtl_op_type code) {
  const GraphOpTypeRegistry& registry = Registry();
  auto it = registry.entries_by_code.find(code);
  return it == registry.entries_by_code.end() ? std::string() : it->second.name;
}

bool IsGraphOpTypeRegistered(vtl_op_type code) {
  return Registry().entries_by_code.count(code) != 0;
}

}  // namespace VTL
