// Taking the packaged-model container from a graph's first operation.
#include "base/exception.h"
#include "graph/graph.h"
#include "ops/abstract_op.h"
#include "ops/params.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/trace_scope.h"

namespace VTL::ORU {

// The graph starts as a placeholder that LoadContainer replaces. The system manager must be set
// before LoadModel runs, because it does the loading.
Model::Model(Graph& graph, std::shared_ptr<::ORU::SysManagerExt> system_manager)
    : system_manager_(std::move(system_manager)), graph_("empty", "", 0) {
  TraceScope scope("ORU.Model");
  LoadModel(graph);
  dynamic_params_ = std::make_shared<::ORU::DynamicParamValues>();
}

void Model::LoadModel(Graph& graph) {
  TraceScope scope("ORU.LoadModel");
  const AbstractOp& op = *graph.GetNodeAt(0)->op;
  // Tested before the parameters are read as QModelParams, which only a packaged-model operation
  // carries.
  if (!op.GetParams().is_qmodel) {
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "ORU: Model cannot be created by a non-QModel graph object";
  }
  const auto& params = GetParamsAs<QModelParams>(op);
  if (!params.container) {
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "ORU: Model cannot be created by only an ORU model json file";
  }
  // Sharing ownership keeps the container's bytes in place for the attributes that point into
  // them.
  container_ = params.container;
  LoadContainer();
}

}  // namespace VTL::ORU
