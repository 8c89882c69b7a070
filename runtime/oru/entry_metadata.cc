/*
 * Splits attribute keys into a name and a generation, and reads the number at the start of a
 * metadata value. Both functions depend on their argument alone and signal unusual input through
 * the result.
 */
#include "runtime/oru/entry_metadata.h"

#include <cctype>

namespace VTL::ORU {

AttributeKey ParseAttributeKey(const std::string& key) {
  static const char* const kSuffixes[] = {"HVQ1", "HVQ2", "HVQ3", "HVQ4"};
  // Only the last underscore can start a suffix: "a_b_HVQ3" gives "a_b" and 3, while "a_b" stays
  // whole.
  const size_t underscore = key.rfind('_');
  if (underscore != std::string::npos) {
    const std::string suffix = key.substr(underscore + 1);
    for (HvqGeneration g = 1; g <= 4; ++g) {
      if (suffix == kSuffixes[g - 1]) return {key.substr(0, underscore), g};
    }
  }
  return {key, 1};
}

int64_t ReadBinaryIndex(const std::string& value) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return -1;
  int64_t number = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    // Further digits are skipped once the number reaches 2^40, so it stays below 10 * 2^40 and
    // cannot overflow.
    if (number < kLimit) number = number * 10 + (value[i] - '0');
  }
  return negative ? -number : number;
}

}  // namespace VTL::ORU
