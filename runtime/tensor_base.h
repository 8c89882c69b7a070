// The tensor behind a vtl_tensor handle: a fixed description and memory the backend provides.
#pragma once

#include <cstddef>

#include "ops/tensor.h"
#include "ops/tensor_desc.h"
#include "vtl/vtl.h"

namespace VTL {

class TensorBase : public Tensor {
 public:
  // For backends that fill the description through SetDesc.
  TensorBase() = default;
  // Builds the description from the caller's info; every used dimension must be given.
  explicit TensorBase(const vtl_tensor_info* info);
  ~TensorBase() override;
  TensorBase(const TensorBase&) = delete;
  TensorBase& operator=(const TensorBase&) = delete;

  // Takes the description over, then refuses unspecified used dimensions (-110 "Bad shape: ").
  void SetDesc(TensorDesc&& desc);
  const TensorDesc& Desc() const { return desc_; }
  const vtl_tensor_info& Info() const { return desc_.info; }

  // Behind the exported tensor functions.
  void GetInfo(vtl_tensor_info* info) const;
  void Map(void** data, size_t* size);
  void Unmap(void* data);
  void Copy(TensorBase& dst);

 protected:
  // Returns the memory's address and, when size is not null, writes its byte count.
  virtual void* DoMap(size_t* size) = 0;
  virtual void DoUnmap(void* data) = 0;
  // Copies this tensor's contents into dst.
  virtual void DoCopy(TensorBase& dst) = 0;

 private:
  TensorDesc desc_;
};

}  // namespace VTL
