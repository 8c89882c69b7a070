/*
 * Checks the arguments of model and tensor creation, lets the backend's Do... methods build the
 * object, and hands it out as a handle. Ownership passes to the handle once creation has
 * succeeded; if the backend throws, the caller's output is left unwritten.
 */
#include "runtime/context_base.h"

#include "base/exception.h"
#include "base/handles.h"
#include "runtime/model_base.h"
#include "runtime/tensor_base.h"

namespace VTL {

ContextBase::~ContextBase() = default;

void ContextBase::CreateModel(vtl_graph graph, vtl_model* model, const vtl_strings* qos_keys,
                              const int32_t* qos_values) {
  // Checked before the backend builds anything.
  CheckParameter(model, "model", VTL_ERROR_BAD_PARAMETER);
  Graph& source = CheckGraphHandle(graph);
  std::unique_ptr<ModelBase> created =
      DoCreateModel(source, qos_keys, qos_keys ? qos_values : nullptr);
  *model = ToHandle(created.release());
}

void ContextBase::Prepare() {}

void ContextBase::CreateTensor(const vtl_tensor_info* info, vtl_access_mode mode,
                               vtl_tensor* tensor) {
  CheckParameter(info, "info", VTL_ERROR_BAD_PARAMETER);
  CheckParameter(tensor, "tensor", VTL_ERROR_BAD_PARAMETER);
  *tensor = ToHandle(DoCreateTensor(info, mode).release());
}

}  // namespace VTL
