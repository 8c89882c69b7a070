// The accelerator's tensor: a view of a runtime buffer that a model binds it to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lode/tensor_buffer.h"
#include "pim/data_type.h"
#include "runtime/tensor_base.h"

namespace VTL::ORU {

class Tensor : public TensorBase {
 public:
  explicit Tensor(const vtl_tensor_info& info);
  ~Tensor() override;

  // Refers to `buffer` of a model's runtime graph from now on; `owner` expires when the model
  // is released, which unbinds the tensor.
  void BindBuffer(const std::string& name, lode::TensorBuffer* buffer, std::weak_ptr<void> owner);
  // Gives the tensor a buffer of its own.
  void Allocate(const std::string& name);

  const std::string& Name() const { return name_; }

 protected:
  void* DoMap(size_t* size) override;
  void DoUnmap(void* data) override;
  void DoCopy(TensorBase& dst) override;

 private:
  // The buffer while it lives, else null.
  lode::TensorBuffer* Buffer() const;
  void DropOwnBuffer();

  pim::DataType data_type_;
  std::vector<int32_t> shape_;
  std::string name_;
  lode::TensorBuffer* buffer_ = nullptr;
  bool owns_buffer_ = false;
  std::weak_ptr<void> owner_;
};

}  // namespace VTL::ORU
