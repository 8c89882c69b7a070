// Reading the metadata of the scheduler entry: attribute names with a generation suffix, and
// binary indices.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/oru/hvq_detection.h"

namespace VTL::ORU {

struct AttributeKey {
  std::string name;
  HvqGeneration generation;
};

// "weights_HVQ2" names "weights" for generation 2; a key without a recognised suffix names
// itself for generation 1.
AttributeKey ParseAttributeKey(const std::string& key);

// A decimal number as "%d" reads it: leading white space, an optional sign, digits; whatever
// follows is ignored. -1 when nothing is read; values beyond 32 bits saturate instead of wrapping.
int64_t ReadBinaryIndex(const std::string& value);

}  // namespace VTL::ORU
