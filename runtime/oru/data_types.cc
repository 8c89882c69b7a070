#include "runtime/oru/data_types.h"

#include <cstdint>
#include <iterator>

namespace VTL::ORU {

namespace {

struct RuntimeType {
  vtl_dtype dtype;
  int32_t kind;
  int32_t bit_width;
};

constexpr RuntimeType kRuntimeTypes[] = {
    {VTL_DTYPE_FLOAT32, 4, 32}, {VTL_DTYPE_FLOAT16, 4, 16}, {VTL_DTYPE_UINT8, 1, 8},
    {VTL_DTYPE_INT8, 0, 8},     {VTL_DTYPE_UINT32, 1, 32},  {VTL_DTYPE_INT32, 0, 32},
    {VTL_DTYPE_UINT16, 1, 16},  {VTL_DTYPE_INT16, 0, 16},
};

constexpr vtl_layout kLayoutsByRank[] = {VTL_LAYOUT_UNDEFINED, VTL_LAYOUT_C, VTL_LAYOUT_HW,
                                         VTL_LAYOUT_HWC, VTL_LAYOUT_NHWC};

}  // namespace

vtl_dtype FromRuntimeDataType(const pim::DataType& type) {
  // Kinds 2 and 3 read as the signed and unsigned integers of kinds 0 and 1.
  const int32_t kind = type.kind == 2 || type.kind == 3 ? type.kind - 2 : type.kind;
  for (const auto& t : kRuntimeTypes) {
    if (t.kind == kind && t.bit_width == type.bit_width) return t.dtype;
  }
  return VTL_DTYPE_UNDEFINED;
}

void ToRuntimeDataType(vtl_dtype dtype, pim::DataType& type) {
  for (const auto& t : kRuntimeTypes) {
    if (t.dtype == dtype) {
      type.kind = t.kind;
      type.bit_width = t.bit_width;
    }
  }
}

vtl_layout LayoutForRank(size_t rank) {
  return rank == 0 || rank >= std::size(kLayoutsByRank) ? VTL_LAYOUT_UNDEFINED
                                                        : kLayoutsByRank[rank];
}

}  // namespace VTL::ORU
