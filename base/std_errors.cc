/*
 * Raises standard exceptions with fixed texts, and builds an int parser on strtol and a type-name
 * demangler on the C++ ABI library.
 */
#include "base/std_errors.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace VTL {

void ThrowInvalidMapKey() { throw std::out_of_range("invalid map<K, T> key"); }
void ThrowInvalidUnorderedMapKey() { throw std::out_of_range("invalid unordered_map<K, T> key"); }
void ThrowInvalidVectorSubscript() { throw std::out_of_range("invalid vector subscript"); }

int Stoi(const std::string& text, size_t* index, int base) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol never clears errno, so a stale ERANGE would reject a good number.
  errno = 0;
  const long value = std::strtol(begin, &end, base);
  if (end == begin) throw std::invalid_argument("invalid stoi argument");
  // Where long has 64 bits, 3000000000 parses without ERANGE and only the bounds reject it.
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    throw std::out_of_range("stoi argument out of range");
  }
  if (index) *index = static_cast<size_t>(end - begin);
  return static_cast<int>(value);
}

std::string DemangledName(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace VTL
