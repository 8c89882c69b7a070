/*
 * Derives row-major strides, element count and byte size from a data type, layout and dimension
 * list. The constructor fills info and rank, then hands over to Update. Code that changes either
 * later must call Update again, or the derived fields go stale.
 */
#include "ops/tensor_desc.h"

#include "base/data_types.h"
#include "base/exception.h"
#include "base/layouts.h"

namespace VTL {

TensorDesc::TensorDesc(vtl_dtype dtype, vtl_layout layout, const std::vector<uint32_t>& dims) {
  if (dims.size() > kMaxDims)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Bad dims parameter: " << dims.size() << " dimensions, at most " << kMaxDims;
  info.dtype = dtype;
  info.layout = layout;
  // The rank follows the layout, not dims.size(); an axis that dims does not reach stays 0 and
  // makes the element count 0.
  rank = GetLayoutNumDims(layout);
  for (size_t i = 0; i < dims.size(); ++i) info.shape[i] = dims[i];
  Update();
}

void TensorDesc::Update() {
  if (rank > kMaxDims) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad rank parameter: " << rank;
  strides.resize(rank);
  uint64_t product = 1;
  bool overflow = false;
  // Runs from the last axis to the first: shape {2, 3, 4} gives strides {12, 4, 1} and product 24.
  // The overflow flag is sticky, so a later zero dimension cannot hide an earlier overflow.
  for (uint64_t i = rank; i-- > 0;) {
    strides[i] = product;
    overflow |= __builtin_mul_overflow(product, uint64_t{info.shape[i]}, &product);
  }
  uint64_t element_size = GetElementSize(info.dtype);
  uint64_t bytes = 0;
  overflow |= __builtin_mul_overflow(product, element_size, &bytes);
  if (overflow) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Tensor size overflows: " << info;
  element_count = product;
  if (element_size == 0)
    throw Exception(VTL_ERROR_INTERNAL) << "Unsupported tensor data type: " << info.dtype;
  byte_size = bytes;
}

}  // namespace VTL
