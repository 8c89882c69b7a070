// Data types and layouts between the library's codes and the runtime's tensors.
#pragma once

#include <cstddef>

#include "pim/data_type.h"
#include "vtl/vtl.h"

namespace VTL::ORU {

// Kinds 0 and 2 signed, 1 and 3 unsigned, 4 floating point, each of 8, 16 or 32 bits; else 0.
vtl_dtype FromRuntimeDataType(const pim::DataType& type);
// The inverse; any other code leaves `type` as it was.
void ToRuntimeDataType(vtl_dtype dtype, pim::DataType& type);
// Channel-last layouts by number of dimensions: C, HW, HWC, NHWC; 0 otherwise.
vtl_layout LayoutForRank(size_t rank);

}  // namespace VTL::ORU
