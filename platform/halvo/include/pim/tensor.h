// A runtime tensor's description: name, shape and element type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halvo/export.h"
#include "pim/data_type.h"

namespace pim {

// An immutable description that holds no element memory. The getters return references into the
// object, so they are valid only while it lives.
class HALVO_API Tensor {
 public:
  static std::unique_ptr<Tensor> create(const std::string& name, const std::vector<int32_t>& shape,
                                        const DataType& data_type);
  ~Tensor();
  Tensor(const Tensor&) = delete;
  Tensor& operator=(const Tensor&) = delete;

  const std::string& get_name() const;
  const std::vector<int32_t>& get_shape() const;
  const DataType& get_data_type() const;

 private:
  // Private, so that outside code obtains tensors through create, which hands ownership to the
  // caller in a unique_ptr.
  Tensor(const std::string& name, const std::vector<int32_t>& shape, const DataType& data_type);
  std::string name_;
  std::vector<int32_t> shape_;
  DataType data_type_;
};

}  // namespace pim
