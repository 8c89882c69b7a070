#include "runtime/oru/data_types.h"

#include <cstdint>
#include <iterator>

#include "base/data_types.h"

namespace VTL::ORU {

namespace {

// The runtime's kind of each data type: 0 signed, 1 unsigned, 4 floating point. Its bit width is
// the element size's.
struct RuntimeType {
  vtl_dtype dtype;
  int32_t kind;
};

constexpr RuntimeType kRuntimeTypes[] = {
    {VTL_DTYPE_FLOAT32, 4}, {VTL_DTYPE_FLOAT16, 4}, {VTL_DTYPE_UINT8, 1},  {VTL_DTYPE_INT8, 0},
    {VTL_DTYPE_UINT32, 1},  {VTL_DTYPE_INT32, 0},   {VTL_DTYPE_UINT16, 1}, {VTL_DTYPE_INT16, 0},
};

constexpr int32_t BitWidth(vtl_dtype dtype) {
  return static_cast<int32_t>(GetElementSize(dtype) * 8);
}

constexpr vtl_layout kLayoutsByRank[] = {VTL_LAYOUT_UNDEFINED, VTL_LAYOUT_C, VTL_LAYOUT_HW,
                                         VTL_LAYOUT_HWC, VTL_LAYOUT_NHWC};

}  // namespace

vtl_dtype FromRuntimeDataType(const pim::DataType& type) {
  // Kinds 2 and 3 read as the signed and unsigned integers of kinds 0 and 1.
  const int32_t kind = type.kind == 2 || type.kind == 3 ? type.kind - 2 : type.kind;
  for (const auto& t : kRuntimeTypes) {
    if (t.kind == kind && BitWidth(t.dtype) == type.bit_width) return t.dtype;
  }
  return VTL_DTYPE_UNDEFINED;
}

void ToRuntimeDataType(vtl_dtype dtype, pim::DataType& type) {
  for (const auto& t : kRuntimeTypes) {
    if (t.dtype == dtype) {
      type.kind = t.kind;
      type.bit_width = BitWidth(t.dtype);
    }
  }
}

vtl_layout LayoutForRank(size_t rank) {
  return rank == 0 || rank >= std::size(kLayoutsByRank) ? VTL_LAYOUT_UNDEFINED
                                                        : kLayoutsByRank[rank];
}

}  // namespace VTL::ORU
