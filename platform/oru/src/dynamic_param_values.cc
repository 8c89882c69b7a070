/*
 * Stores and looks up job parameters by name under a reader-writer lock. Set replaces a value
 * while holding the lock alone; Get copies the value out before its shared lock is released. The
 * map and lock are public, so code that uses the map directly must take the lock itself.
 */
#include "oru/dynamic_param_values.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeinfo>

namespace ORU {

namespace {

// Gives a readable type name for messages, or the raw name if demangling fails. The demangled text
// is allocated with malloc, hence std::free.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

}  // namespace

void DynamicParamValues::Set(const char* key, uint32_t value) {
  std::unique_lock<std::shared_mutex> hold(lock);
  values[key] = value;
}

uint32_t DynamicParamValues::Get(const std::string& key) {
  std::shared_lock<std::shared_mutex> hold(lock);
  auto it = values.find(key);
  if (it == values.end()) throw std::out_of_range("invalid map<K, T> key");
  if (const auto* value = std::any_cast<uint32_t>(&it->second)) return *value;
  throw std::runtime_error("No access / bad_cast for " + key +
                           "\nstd::any type : " + TypeName(it->second.type()) +
                           "\nRequested type : " + TypeName(typeid(uint32_t)) + "\n");
}

}  // namespace ORU
