// The element type of a runtime tensor.
#pragma once

#include <cstdint>

#include "halvo/export.h"

namespace pim {

// kind: 0 and 2 signed integer, 1 and 3 unsigned integer, 4 floating point.
struct HALVO_API DataType {
  DataType();
  DataType(int32_t kind, int32_t bit_width);
  int32_t kind;
  int32_t bit_width;
};

}  // namespace pim
