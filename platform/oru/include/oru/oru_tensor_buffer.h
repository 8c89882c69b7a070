// A tensor buffer of the scheduler runtime.
#pragma once

#include <memory>

#include "lode/tensor_buffer.h"
#include "oru/export.h"

namespace ORU {

class ORU_API OruTensorBuffer : public lode::TensorBuffer {
 public:
  // Takes over the tensor and allocates its zero-filled memory.
  explicit OruTensorBuffer(std::unique_ptr<pim::Tensor> tensor);
  ~OruTensorBuffer() override;
};

}  // namespace ORU
