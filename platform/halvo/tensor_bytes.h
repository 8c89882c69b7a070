// The size of a tensor's buffer, for the scheduler runtime to weigh a graph before it allocates
// anything; not part of the installed headers.
#pragma once

#include <cstddef>

#include "pim/tensor.h"

namespace lode {

// Bytes of the tensor's buffer; sub-byte elements are packed and the last byte is rounded up.
// A negative bit width or dimension is refused (std::invalid_argument), as is a buffer of more
// than 2^32 - 1 bytes (std::length_error).
HALVO_API size_t TensorBytes(const pim::Tensor& tensor);

}  // namespace lode
