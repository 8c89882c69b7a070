/*
 * Passes the tensor on to the base class, which sizes and allocates the memory.
 */
#include "oru/oru_tensor_buffer.h"

namespace ORU {

OruTensorBuffer::OruTensorBuffer(std::unique_ptr<pim::Tensor> tensor)
    : lode::TensorBuffer(std::move(tensor)) {}

OruTensorBuffer::~OruTensorBuffer() = default;

}  // namespace ORU
