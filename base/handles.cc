/*
 * Turns handles into references to the objects behind them, throwing VTL_ERROR_BAD_PARAMETER for
 * null. Null is all that is tested, so callers must pass a handle of the right kind whose object
 * still exists.
 */
#include "base/handles.h"

#include "base/exception.h"

namespace VTL {

Graph& CheckGraphHandle(vtl_graph graph) {
  if (!graph) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad graph handle";
  return *FromHandle(graph);
}

AbstractOp& CheckOpHandle(vtl_op op) {
  if (!op) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad abstract operation handle";
  return *FromHandle(op);
}

ContextBase& CheckContextHandle(vtl_context context) {
  if (!context) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad context handle";
  return *FromHandle(context);
}

ModelBase& CheckModelHandle(vtl_model model) {
  // Goes through CheckParameter, so this message also carries the pointer value.
  CheckParameter(model, "model", VTL_ERROR_BAD_PARAMETER);
  return *FromHandle(model);
}

TensorBase& CheckTensorHandle(vtl_tensor tensor) {
  if (!tensor) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad tensor handle";
  return *FromHandle(tensor);
}

}  // namespace VTL
