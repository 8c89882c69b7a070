// The data types: element sizes.
#pragma once

#include <cstdint>

#include "vtl/vtl.h"

namespace VTL {

// Bytes per element of a data type, 0 for a code without one.
uint64_t GetElementSize(vtl_dtype dtype);

}  // namespace VTL
