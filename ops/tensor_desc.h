// A tensor info with its used axis count, row-major strides, element count and byte size.
#pragma once

#include <cstdint>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

struct TensorDesc {
  static constexpr size_t kMaxDims = 5;

  TensorDesc() = default;
  // Fails with -110 for more than five dimensions and as Update fails.
  TensorDesc(vtl_dtype dtype, vtl_layout layout, const std::vector<uint32_t>& dims);

  // Recomputes strides and counts from info and rank, in 64 bits. An unsupported data type
  // fails with -140 and a size beyond 64 bits with -110.
  void Update();

  vtl_tensor_info info{};
  uint64_t rank = 0;
  std::vector<uint64_t> strides;  // in elements
  uint64_t element_count = 0;
  uint64_t byte_size = 0;
};

}  // namespace VTL
