// Standard exceptions with the texts that callers and messages rely on on every platform.
#pragma once

#include <stdexcept>
#include <string>

namespace VTL {

[[noreturn]] void ThrowInvalidMapKey();            // "invalid map<K, T> key"
[[noreturn]] void ThrowInvalidUnorderedMapKey();   // "invalid unordered_map<K, T> key"
[[noreturn]] void ThrowInvalidVectorSubscript();   // "invalid vector subscript"

// Map lookups that throw with those texts.
template <class Map, class Key>
auto& MapAt(Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) ThrowInvalidMapKey();
  return it->second;
}
template <class Map, class Key>
auto& UnorderedMapAt(Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) ThrowInvalidUnorderedMapKey();
  return it->second;
}

// std::stoi with the texts "invalid stoi argument" and "stoi argument out of range".
int Stoi(const std::string& text, size_t* index = nullptr, int base = 10);

// A type's name as the messages print it ("unsigned int", "void").
std::string DemangledName(const char* mangled);

}  // namespace VTL
