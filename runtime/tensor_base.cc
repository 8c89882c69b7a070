/*
 * Keeps a tensor's description and checks arguments before handing memory work to the backend. The
 * public Map, Unmap and Copy validate their input and then call DoMap, DoUnmap and DoCopy. The
 * description comes either from the constructor or from a backend's call to SetDesc.
 */
#include "runtime/tensor_base.h"

#include <algorithm>

#include "base/exception.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// Takes the number of dimensions from a alone, so it relies on both layouts being equal; Copy
// compares them first.
bool UsedDimsEqual(const vtl_tensor_info& a, const vtl_tensor_info& b) {
  uint64_t n = GetLayoutNumDims(a.layout);
  return std::equal(a.shape, a.shape + n, b.shape);
}

}  // namespace

TensorBase::TensorBase(const vtl_tensor_info* info) {
  if (!info) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Tensor info must not be NULL";
  // Only dimensions the layout uses are checked: for HWC the first three must be nonzero, and
  // later ones are ignored.
  uint64_t rank = GetLayoutNumDims(info->layout);
  for (uint64_t i = 0; i < rank; ++i)
    if (info->shape[i] == 0)
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Tensor dimension " << i << " is not specified";
  TensorDesc desc;
  desc.info = *info;
  desc.rank = rank;
  desc.Update();
  SetDesc(std::move(desc));
}

TensorBase::~TensorBase() = default;

void TensorBase::SetDesc(TensorDesc&& desc) {
  desc_ = std::move(desc);
  for (uint64_t i = 0; i < desc_.rank; ++i)
    if (desc_.info.shape[i] == 0)
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad shape: " << desc_.info;
}

void TensorBase::GetInfo(vtl_tensor_info* info) const {
  if (!info) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Tensor info must not be NULL";
  *info = desc_.info;
}

void TensorBase::Map(void** data, size_t* size) {
  CheckParameter(data, "data", VTL_ERROR_BAD_PARAMETER);
  *data = DoMap(size);
}

void TensorBase::Unmap(void* data) {
  if (!data) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad data parameter";
  DoUnmap(data);
}

void TensorBase::Copy(TensorBase& dst) {
  const vtl_tensor_info& src_info = Info();
  const vtl_tensor_info& dst_info = dst.Info();
  // Strides count too, so tensors of equal shape but different memory spacing are refused, not
  // converted.
  bool same = src_info.dtype == dst_info.dtype && src_info.layout == dst_info.layout &&
              UsedDimsEqual(src_info, dst_info) && desc_.strides == dst.desc_.strides;
  if (!same)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Copy: mismatching tensors: src: " << src_info << ", dst: " << dst_info;
  DoCopy(dst);
}

}  // namespace VTL
