/*
 * Stores named values of any type and counts the living sets. Creation can be made to return null
 * through a test switch, so callers of create have to check the result.
 */
#include "pim/attrs.h"

#include "platform/halvo/attrs_access.h"
#include "src/live_counts.h"

namespace pim {

Attrs::Attrs() {
  ++testing::live_attrs;
}
Attrs::~Attrs() {
  --testing::live_attrs;
}

std::unique_ptr<Attrs> Attrs::create() {
  if (testing::attrs_create_fails) return nullptr;
  return std::unique_ptr<Attrs>(new Attrs);
}

void Attrs::set_attribute(const std::string& name, std::any value) {
  values_[name] = std::move(value);
}

// The pointer leads into the set's own map, so it must not outlive the set.
const std::any* AttrsAccess::Find(const Attrs& attrs, const std::string& name) {
  auto it = attrs.values_.find(name);
  return it == attrs.values_.end() ? nullptr : &it->second;
}

}  // namespace pim
