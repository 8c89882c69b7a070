// Tensors: the root class, and the symbolic output port of a graph operation.
#pragma once

namespace VTL {

class AbstractOp;

class Tensor {
 public:
  virtual ~Tensor() = default;
};

// Holds only its operation; its port, data type and layout are what the owner reports.
class AbstractTensor : public Tensor {
 public:
  explicit AbstractTensor(AbstractOp* owner) : owner(owner) {}
  ~AbstractTensor() override = default;

  AbstractOp* owner;
};

// Null for a tensor of any other kind.
inline const AbstractTensor* AsAbstractTensor(const Tensor* tensor) {
  return dynamic_cast<const AbstractTensor*>(tensor);
}

}  // namespace VTL
