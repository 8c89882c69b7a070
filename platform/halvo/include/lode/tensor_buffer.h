// The memory of one runtime tensor, owned together with its description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "halvo/export.h"
#include "pim/tensor.h"

namespace lode {

class HALVO_API TensorBuffer {
 public:
  virtual ~TensorBuffer();
  TensorBuffer(const TensorBuffer&) = delete;
  TensorBuffer& operator=(const TensorBuffer&) = delete;

  const pim::Tensor* get_tensor() const;

  // The address of the element at `index` (one entry per axis; empty for the first byte) and
  // the number of bytes from there to the buffer's end. The address is stable while the buffer
  // lives.
  std::pair<unsigned char*, size_t> get_data(const std::vector<uint32_t>& index);

  // Copies the source's bytes into the destination; both must hold the same number of bytes.
  static void copy_tensor_buffer(TensorBuffer* source, TensorBuffer* destination);

 protected:
  // Allocates zero-filled memory for the tensor; a negative dimension is refused.
  explicit TensorBuffer(std::unique_ptr<pim::Tensor> tensor);

 private:
  std::unique_ptr<pim::Tensor> tensor_;
  size_t size_;
  std::unique_ptr<unsigned char[]> bytes_;
};

}  // namespace lode
