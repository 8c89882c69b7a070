/*
 * Sizes, allocates, addresses and copies tensor memory. TensorBytes computes the size from the
 * description alone, so it can also weigh a tensor that has no buffer yet. The constructor uses
 * the same function, which keeps the weighed and the allocated size equal.
 */
#include "lode/tensor_buffer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/halvo/tensor_bytes.h"
#include "src/live_counts.h"

namespace lode {

size_t TensorBytes(const pim::Tensor& tensor) {
  const auto& type = tensor.get_data_type();
  if (type.bit_width < 0) {
    throw std::invalid_argument("tensor " + tensor.get_name() + ": negative bit width");
  }
  unsigned __int128 bits = static_cast<unsigned>(type.bit_width);
  for (int32_t d : tensor.get_shape()) {
    if (d < 0) throw std::invalid_argument("tensor " + tensor.get_name() + ": negative dimension");
    bits *= static_cast<unsigned>(d);
    // Checking after each factor keeps the product below 2^35 before the next one, which is below
    // 2^31, so 128 bits cannot wrap. A zero dimension does not rescue a product that was already
    // too large before it.
    if (bits > std::numeric_limits<uint32_t>::max() * 8ull) {
      throw std::length_error("tensor " + tensor.get_name() + ": too large");
    }
  }
  // Three 4-bit elements are 12 bits and take 2 bytes.
  return static_cast<size_t>((bits + 7) / 8);
}

// The initializers depend on the member order in the class: tensor_ first, then size_ computed
// from it, then bytes_. An empty tensor still gets one byte of storage while size_ stays 0.
TensorBuffer::TensorBuffer(std::unique_ptr<pim::Tensor> tensor)
    : tensor_(std::move(tensor)),
      size_(TensorBytes(*tensor_)),
      bytes_(new unsigned char[size_ == 0 ? 1 : size_]()) {
  ++pim::testing::live_tensor_buffers;
  pim::testing::tensor_bytes_allocated += size_;
}

TensorBuffer::~TensorBuffer() {
  --pim::testing::live_tensor_buffers;
}

const pim::Tensor* TensorBuffer::get_tensor() const {
  return tensor_.get();
}

std::pair<unsigned char*, size_t> TensorBuffer::get_data(const std::vector<uint32_t>& index) {
  if (index.empty()) return {bytes_.get(), size_};
  const auto& shape = tensor_->get_shape();
  const int32_t width = tensor_->get_data_type().bit_width;
  // Elements that are not whole bytes wide have no byte address of their own, so only the empty
  // index works for them.
  if (index.size() != shape.size() || width % 8 != 0) {
    throw std::out_of_range("tensor " + tensor_->get_name() + ": bad element index");
  }
  size_t element = 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (index[i] >= static_cast<uint32_t>(shape[i])) {
      throw std::out_of_range("tensor " + tensor_->get_name() + ": bad element index");
    }
    // Row-major: index {1, 2} in shape {2, 3} is element 1 * 3 + 2 = 5. With 32-bit elements the
    // offset is 20, leaving 4 of 24 bytes.
    element = element * static_cast<size_t>(shape[i]) + index[i];
  }
  const size_t offset = element * static_cast<size_t>(width / 8);
  return {bytes_.get() + offset, size_ - offset};
}

void TensorBuffer::copy_tensor_buffer(TensorBuffer* source, TensorBuffer* destination) {
  if (source->size_ != destination->size_) {
    throw std::invalid_argument("copy_tensor_buffer: " + std::to_string(source->size_) +
                                " bytes into " + std::to_string(destination->size_));
  }
  // memcpy must not be given overlapping ranges, so copying a buffer onto itself does nothing.
  if (source != destination)
    std::memcpy(destination->bytes_.get(), source->bytes_.get(), source->size_);
}

}  // namespace lode
