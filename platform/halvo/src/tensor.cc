/*
 * Implements the element type and the tensor description, counting living tensors in the
 * constructor and destructor. Shape and bit width are stored unchecked here; TensorBytes refuses
 * negative ones when a size is needed.
 */
#include "pim/tensor.h"

#include "src/live_counts.h"

namespace pim {

DataType::DataType() : kind(0), bit_width(0) {}
DataType::DataType(int32_t k, int32_t width) : kind(k), bit_width(width) {}

Tensor::Tensor(const std::string& name, const std::vector<int32_t>& shape,
               const DataType& data_type)
    : name_(name), shape_(shape), data_type_(data_type) {
  ++testing::live_tensors;
}

Tensor::~Tensor() {
  --testing::live_tensors;
}

std::unique_ptr<Tensor> Tensor::create(const std::string& name, const std::vector<int32_t>& shape,
                                       const DataType& data_type) {
  // make_unique cannot reach the private constructor, hence the explicit new.
  return std::unique_ptr<Tensor>(new Tensor(name, shape, data_type));
}

const std::string& Tensor::get_name() const {
  return name_;
}
const std::vector<int32_t>& Tensor::get_shape() const {
  return shape_;
}
const DataType& Tensor::get_data_type() const {
  return data_type_;
}

}  // namespace pim
