// Taking the packaged-model container from a graph's first operation.
#include "api/call_frame.h"
#include "runtime/oru/oru_model.h"

namespace VTL::ORU {

Model::Model(Graph& graph, std::shared_ptr<::ORU::SysManagerExt> system_manager)
    : system_manager_(std::move(system_manager)), graph_("empty", "", 0) {
  LoadModel(graph);
}

void Model::LoadModel(Graph&) {
  ThrowNotImplemented("vtlCreateModelFromGraph");
}

}  // namespace VTL::ORU
