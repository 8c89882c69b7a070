// The context behind a vtl_context handle: creates models and tensors for its backend.
#pragma once

#include <memory>

#include "vtl/vtl.h"

namespace VTL {

class Graph;
class ModelBase;
class TensorBase;

class ContextBase {
 public:
  ContextBase() = default;
  virtual ~ContextBase();
  ContextBase(const ContextBase&) = delete;
  ContextBase& operator=(const ContextBase&) = delete;

  // Behind vtlCreateModelFromGraph; values reach the backend only with a key list.
  virtual void CreateModel(vtl_graph graph, vtl_model* model, const vtl_strings* qos_keys,
                           const int32_t* qos_values);
  virtual void WaitDevice() = 0;
  // Prepares the context's models once; the base has nothing to prepare.
  virtual void Prepare();

  // Behind vtlCreateTensor; the access mode is passed on unchecked.
  void CreateTensor(const vtl_tensor_info* info, vtl_access_mode mode, vtl_tensor* tensor);

 protected:
  virtual std::unique_ptr<TensorBase> DoCreateTensor(const vtl_tensor_info* info,
                                                     vtl_access_mode mode) = 0;
  virtual std::unique_ptr<ModelBase> DoCreateModel(Graph& graph, const vtl_strings* qos_keys,
                                                   const int32_t* qos_values) = 0;
};

}  // namespace VTL
