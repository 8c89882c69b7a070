// Copying operations into another graph: the record is copied whole, only its input references
// are re-pointed at the producers' copies.
#include <unordered_map>

#include "graph/connect.h"
#include "graph/input_refs.h"
#include "ops/op_type_registry.h"

namespace VTL {
namespace {

// Re-points the copy's references into `graph`; absent optional inputs stay null.
template <class P>
NodeList RepointInputs(Graph& graph, P& copy) {
  NodeList inputs;
  for (Ref* ref : InputRefs(copy)) {
    if (!*ref) continue;
    GraphNode* node = ResolveJoinInput(graph, *ref);
    inputs.push_back(node);
    *ref = node->op->GetOutput(SelectedPort(copy));
  }
  return inputs;
}

template <class P>
AbstractOp* CloneOperation(Graph& graph, const GraphNode& source) {
  P copy = GetParamsAs<P>(*source.op);
  NodeList inputs = RepointInputs(graph, copy);
  return graph.AddRecord(std::move(inputs), std::move(copy))->op.get();
}

}  // namespace

AbstractOp* CloneCustomOperation(Graph& graph, const GraphNode& source) {
  CustomParams copy = GetParamsAs<CustomParams>(*source.op);
  NodeList inputs = RepointInputs(graph, copy);
  return graph
      .EmplaceOperation<AbstractCustomOp>(std::move(inputs), std::move(copy), source.op->GetType())
      ->op.get();
}

CloneFunction FindCloneFunction(vtl_op_type type) {
  static const std::unordered_map<uint32_t, CloneFunction> table = {
#define VTL_OP(E, code, name, Stem, family) {code, &CloneOperation<Stem##Params>},
#include "ops/op_catalogue.def"
  };
  auto it = table.find(static_cast<uint32_t>(type));
  return it == table.end() ? nullptr : it->second;
}

}  // namespace VTL
